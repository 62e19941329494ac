// The edits a translator may make, each applied to a copy of the tree: each
// passes check, the gate, the import of the tree's own export and what the
// catalogue tests hold of any tree. A change the tools accept is one the
// tests accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/catalogue/host_contract.h"
#include "lib/catalogue/identity.h"
#include "lib/catalogue/sources.h"
#include "lib/conventions/conventions.h"
#include "lib/text/utf.h"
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

// The first of `words` that no text of the catalogue holds yet, so an edit
// makes no second text equal to one it does not list.
std::string unused_text(std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (std::none_of(catalogue::compiled().begin(), catalogue::compiled().end(),
                     [&](const catalogue::Entry& e) { return text::utf8(e.text) == w; }))
      return w;
  ADD_FAILURE() << "every text the edit could write stands in the catalogue already";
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
         const std::string key = host_item(), text = unused_text({"Järjestus", "Korraldus"});
         t.set_text(key, text);
         append(t, conventions::kDepartureFile,
                "DEPART(" + key + ", u\"" + text + "\", \"the host's word reads wrongly here\")");
       }},
      {"a reworded text of the pack's own",
       [](const SourceTree& t) {
         t.set_text(own_item(0), unused_text({"Uus pilt", "Uus joonis"}));
       }},
      {"a new group of shared texts",
       [](const SourceTree& t) {
         const std::string text = unused_text({"Uus pilt", "Uus joonis"});
         t.set_text(own_item(1), text);
         t.set_text(own_item(2), text);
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
