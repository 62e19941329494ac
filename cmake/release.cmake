# Version resource, install rules and the release archive.
