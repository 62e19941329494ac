// libgettextpo's reading and writing, with its error handler, which must not
// return on a fatal error.
#include "lib/po/gettext.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "lib/catalogue/finding.h"
#include "lib/files/replacing.h"
#include "lib/text/notation.h"

namespace po {
namespace {

using catalogue::BadInput;

// Far longer than any message of libgettextpo's own.
constexpr std::size_t kShownMessage = 512;

// A file in memory that libgettextpo opens by name, as it opens only names.
class MemoryFile {
public:
  explicit MemoryFile(const std::string& shown) : fd_(memfd_create("packtool-po", MFD_CLOEXEC)) {
    if (fd_ < 0)
      throw BadInput("cannot make room for " + shown + ": " + std::strerror(errno));
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }

  // written once, before libgettextpo opens it afresh by name
  bool fill(std::string_view bytes) const { return files::write_all(fd_, bytes); }

  std::optional<std::string> contents() const {
    struct stat s;
    if (::fstat(fd_, &s) != 0)
      return std::nullopt;
    std::string bytes(static_cast<std::size_t>(s.st_size), '\0');
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t n =
          ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    return bytes;
  }

private:
  int fd_;
};

// libgettextpo reports through a handler that must not return on a fatal
// error; the first problem is kept and a fatal one jumps back to the caller.
struct Capture {
  std::string first;
  std::jmp_buf fatal;
};
thread_local Capture* capture = nullptr;

void keep(const char* filename, std::size_t line, const char* message) {
  if (!capture->first.empty())
    return;
  std::string where = filename ? filename : "";
  if (filename && line != static_cast<std::size_t>(-1))
    where = catalogue::position(where, static_cast<int>(line));
  std::string what = message ? message : "unknown error";
  what = what.substr(0, what.find('\n'));
  // it may quote the file's own bytes
  what = text::readable(what, kShownMessage);
  capture->first = where.empty() ? what : where + ": " + what;
}

extern "C" void on_error(int severity, po_message_t, const char* filename, std::size_t line,
                         std::size_t, int, const char* text) {
  if (severity == PO_SEVERITY_WARNING)
    return;
  keep(filename, line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR)
    std::longjmp(capture->fatal, 1);
}

extern "C" void on_error2(int severity, po_message_t, const char* filename, std::size_t line,
                          std::size_t, int, const char* text, po_message_t, const char*,
                          std::size_t, std::size_t, int, const char*) {
  if (severity == PO_SEVERITY_WARNING)
    return;
  keep(filename, line, text);
  if (severity == PO_SEVERITY_FATAL_ERROR)
    std::longjmp(capture->fatal, 1);
}

constexpr po_xerror_handler kHandler = {on_error, on_error2};

// No object with a destructor lives here, so the jump skips none.
po_file_t guarded_read(const char* name) {
  if (setjmp(capture->fatal))
    return nullptr;
  return po_file_read(name, &kHandler);
}

// libgettextpo's parser drops a little memory on each syntax error; under
// the leak checker what it allocates while reading is not counted.
po_file_t read_unwatched(const char* name) {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
  po_file_t file = guarded_read(name);
  __lsan_enable();
  return file;
#else
  return guarded_read(name);
#endif
}

bool guarded_write(po_file_t file, const char* name) {
  if (setjmp(capture->fatal))
    return false;
  return po_file_write(file, name, &kHandler) != nullptr;
}

} // namespace

PoFile::~PoFile() {
  if (!file_)
    return;
  // po_file_free leaves each message's msgctxt behind; clearing it frees it
  po_message_iterator_t it = po_message_iterator(file_, nullptr);
  for (po_message_t m; (m = po_next_message(it));)
    po_message_set_msgctxt(m, nullptr);
  po_message_iterator_free(it);
  po_file_free(file_);
}

// The PO file as libgettextpo reads it, refused on any error it reports or
// unless it has the one domain the pack's PO file has (declares_utf8 tells the charset).
PoFile read_po(std::string_view bytes, const std::string& shown) {
  const MemoryFile memory(shown);
  if (!memory.fill(bytes))
    throw BadInput("cannot make room for " + shown + ": " + std::strerror(errno));
  const std::string name = memory.name();
  Capture errors;
  capture = &errors;
  PoFile po(read_unwatched(name.c_str()));
  capture = nullptr;
  if (!errors.first.empty() || !po.get()) {
    std::string why = errors.first.empty() ? "not a PO file" : errors.first;
    if (why.starts_with(name))
      why = shown + why.substr(name.size());
    throw BadInput(why);
  }
  const char* const* domains = po_file_domains(po.get());
  if (!domains || !domains[0] || domains[1])
    throw BadInput(shown + " holds more than one domain; the pack's PO file holds one");
  return po;
}

bool declares_utf8(const PoFile& po) {
  // both are the caller's to free, the header despite its const
  const std::unique_ptr<char, decltype(&std::free)> head(
      const_cast<char*>(po_file_domain_header(po.get(), nullptr)), &std::free);
  const std::unique_ptr<char, decltype(&std::free)> type(
      head ? po_header_field(head.get(), "Content-Type") : nullptr, &std::free);
  std::string charset = type ? type.get() : "";
  for (char& c : charset)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return charset.find("charset=utf-8") != charset.npos;
}

std::string write_po(const PoFile& po, const std::string& shown) {
  const MemoryFile memory(shown);
  Capture errors;
  capture = &errors;
  const bool written = guarded_write(po.get(), memory.name().c_str());
  capture = nullptr;
  std::optional<std::string> bytes = memory.contents();
  if (!written || !errors.first.empty() || !bytes)
    throw BadInput("cannot write " + shown + (errors.first.empty() ? "" : ": " + errors.first));
  return std::move(*bytes);
}

} // namespace po
