// The edits a translator may make, each applied to a copy of the tree: each
// passes check, the gate, the import of the tree's own export and what the
// catalogue tests hold of any tree. A change the tools accept is one the
// tests accept.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/identity.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "tests/support/files.h"
#include "tests/support/run.h"
#include "tests/support/source_tree.h"
#include "tests/support/tree_rules.h"

namespace {

// The `n`th item of the pack's own that the host formats with nothing: one a
// translator may reword freely.
std::string own_item(std::size_t n) {
  for (const catalogue::Entry& e : catalogue::compiled())
    if (!e.host && e.kind == catalogue::Kind::Item && !e.text.empty() &&
        !catalogue::host_call(e.key) && n-- == 0)
      return std::string(e.key);
  ADD_FAILURE() << "too few items of the pack's own";
  return "";
}

// A host's text that its record holds with no departure yet.
std::string host_item() {
  for (const catalogue::Entry& e : catalogue::compiled())
    if (e.host && e.kind == catalogue::Kind::Item && !e.text.empty() &&
        !catalogue::host_call(e.key) && !source_rules().departure(e.key) &&
        !source_rules().group_of(e.key))
      return std::string(e.key);
  ADD_FAILURE() << "no host's item";
  return "";
}

void append(const SourceTree& tree, const std::string& file, const std::string& line) {
  tree.write(file, tree.read(file) + line + "\n");
}

struct Edit {
  const char* what;
  std::function<void(const SourceTree&)> apply;
};

TEST(TranslatorEdits, EachPassesCheckTheGateTheImportAndTheCatalogueTests) {
  const Edit edits[] = {
      {"a new credit",
       [](const SourceTree& t) { t.set_text(std::string(catalogue::kCreditKey), "Jaan Tamm"); }},
      {"a credit with š and ž, and other letters of a name",
       [](const SourceTree& t) {
         t.set_text(std::string(catalogue::kCreditKey), "Žanna Šmidt, Jürgen Ødegård");
       }},
      {"a departure named with its reason",
       [](const SourceTree& t) {
         const std::string key = host_item();
         t.set_text(key, "Järjestus");
         append(t, conventions::kDepartureFile,
                "DEPART(" + key + ", u\"Järjestus\", \"the host's word reads wrongly here\")");
       }},
      {"a reworded text of the pack's own",
       [](const SourceTree& t) { t.set_text(own_item(0), "Uus pilt"); }},
      {"a new group of shared texts",
       [](const SourceTree& t) {
         t.set_text(own_item(1), "Uus pilt");
         t.set_text(own_item(2), "Uus pilt");
         append(t, conventions::kSharedTextFile,
                "SAME_TEXT(" + own_item(1) + ", " + own_item(2) + ")");
       }},
  };
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    const SourceTree tree("translator_edit");
    edit.apply(tree);
    const std::string root = tree.root().string();

    const support::Outcome checked = support::packtool({"check", root});
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    const support::Outcome gated = support::run({ZEVIK_GATE, root});
    EXPECT_EQ(gated.status, 0) << gated.err;

    const catalogue::Sources sources = catalogue::read_sources(tree.root());
    const conventions::Rules rules(tree.root());
    EXPECT_EQ(support::finding_lines(sources.problems), "");
    EXPECT_EQ(support::finding_lines(conventions::check_all(sources.views(), rules)), "");
    EXPECT_EQ(support::host_record_breaks(sources.views(), rules), "");

    const std::string po = (tree.root() / "Zevik11_ET.po").string();
    const support::Outcome exported = support::packtool({"export", root, "-o", po});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(support::export_mark_breaks(support::read_file(po), rules), "");
    const support::Outcome imported = support::packtool({"import", "--dry-run", po, root});
    EXPECT_EQ(imported.status, 0) << imported.out << imported.err;
  }
}

} // namespace
