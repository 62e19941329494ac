// The review page: each place of the host as the host lays it out, every
// outside text escaped and isolated, no script and nothing fetched.
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "lib/review/review.h"
#include "lib/text/utf.h"

namespace review {

namespace {

using catalogue::Kind;

// UTF-8 fit for an element's text or an attribute's value: the five
// characters markup gives a meaning escaped; a carriage return as a
// reference, which the parser keeps where it would turn a raw one into a
// line feed; a lone surrogate half, which no page can carry, as U+FFFD.
void escape_to(std::string& out, std::u16string_view units) {
  // Each character is judged whole, after walk has joined the units, so a surrogate pair goes out
  // as one character. Every outside text on the page reaches the markup through this switch, so a
  // new case here holds for element texts and attribute values alike.
  text::walk(units, [&](char32_t c, char16_t) {
    switch (c) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&#39;";
      break;
    case '\r':
      out += "&#13;";
      break;
    // A NUL has no valid form in HTML, not even as a numeric reference, so the three UTF-8 bytes
    // of U+FFFD stand in its place.
    case 0:
      out += "\xEF\xBF\xBD";
      break;
    default:
      text::append_utf8(c == text::kLoneHalf ? U'\uFFFD' : c, out);
    }
  });
}

std::string escaped(std::u16string_view units) {
  std::string out;
  escape_to(out, units);
  return out;
}

// Bytes go through UTF-16 so that both overloads share one set of escapes. Bytes that do not
// convert yield a single U+FFFD for the whole string, not one for each bad byte.
std::string escaped(std::string_view bytes) {
  const auto units = text::utf16(bytes);
  return escaped(units ? std::u16string_view(*units) : u"\uFFFD");
}

// The sample a conversion is filled with: a file name for text, a whole
// number, a real, 0.50 where two places are asked.
std::string sample(char conversion, int precision) {
  // An empty result is the signal to shown_filled that the conversion is not one to fill. The
  // samples hold no character that markup gives a meaning, and shown_filled relies on this when it
  // writes them unescaped.
  switch (conversion) {
  case 's':
  case 'S':
    return "pilt.png";
  case 'c':
    return "A";
  case 'd':
  case 'i':
  case 'u':
    return "42";
  case 'x':
  case 'X':
    return "2a";
  case 'f':
  case 'F':
  case 'g':
  case 'e': {
    char number[32];
    // Without a precision, 1.25 is printed with printf's default of six places, as 1.250000; with
    // ".2", 0.5 gives 0.50. The cap of 9 bounds the longest result at 0.500000000, well inside the
    // buffer.
    std::snprintf(number, sizeof number, "%.*f", precision < 0 ? 6 : std::min(precision, 9),
                  precision < 0 ? 1.25 : 0.5);
    return number;
  }
  default:
    return "";
  }
}

// The text as the host would show it: its arguments filled, each marked, and
// a carriage return a line break.
std::string shown_filled(std::u16string_view units) {
  std::string out;
  // Ordinary units gather here and are escaped together. Escaped one at a time, the two halves of
  // a surrogate pair would each look like a lone half. Markup may be added to `out` only after a
  // flush, or it would stand before the text that precedes it.
  std::u16string plain;
  const auto flush = [&] {
    escape_to(out, plain);
    plain.clear();
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t c = units[i];
    if (c == u'\r') {
      flush();
      out += "<br>";
      continue;
    }
    // A percent sign that ends the text begins no conversion and is kept as plain text; this test
    // also makes the look at units[i + 1] below valid.
    if (c != u'%' || i + 1 == units.size()) {
      plain += c;
      continue;
    }
    // "100%%" is shown as "100%", unmarked, since no argument fills it.
    if (units[i + 1] == u'%') {
      plain += u'%';
      ++i;
      continue;
    }
    // %[flags][width][.precision][length]conversion
    std::size_t j = i + 1;
    // j runs ahead while i stays on the percent sign, so a sequence that proves to be no
    // conversion can still be given up. For "%-5.2f", j passes "-", "5" and ".2" and stops at "f";
    // the sample is 0.50.
    while (j < units.size() &&
           std::u16string_view(u"-+ #0").find(units[j]) != std::u16string_view::npos)
      ++j;
    while (j < units.size() && units[j] >= u'0' && units[j] <= u'9')
      ++j;
    // -1 means no precision was written, which sample tells apart from 0: "%f" gives 1.250000,
    // while "%.f" counts as precision 0, as in printf.
    int precision = -1;
    if (j < units.size() && units[j] == u'.') {
      precision = 0;
      // Held to 99 at every digit, the number cannot overflow however many digits the text has:
      // after 99, a further 9 makes 999, which is cut to 99 again.
      for (++j; j < units.size() && units[j] >= u'0' && units[j] <= u'9'; ++j)
        precision = std::min(precision * 10 + (units[j] - u'0'), 99);
    }
    while (j < units.size() && (units[j] == u'l' || units[j] == u'h'))
      ++j;
    // The test against 0x80 comes before the narrowing to char, which would otherwise turn U+0173
    // into 0x73, the letter "s", and fill a conversion that is not there. A text that ends before
    // its conversion gives an empty value too.
    const std::string value =
        j < units.size() && units[j] < 0x80 ? sample(char(units[j]), precision) : "";
    if (value.empty()) {
      // Only the percent sign is taken as text; the loop goes on with the very next unit, so a
      // carriage return or another conversion after it is still seen.
      plain += c; // no conversion the host fills: shown as written
      continue;
    }
    flush();
    out += "<span class=\"arg\">" + value + "</span>";
    // i is left on the conversion letter, and the loop's own step moves past it.
    i = j;
  }
  flush();
  return out;
}

// The text itself, code unit for code unit, under its key.
std::string text_element(const Row& row, const char* tag = "span") {
  // The key and text are escaped, but `tag` goes in as it is and must be a plain element name. A
  // carriage return in the text stays a character reference here, where shown_filled makes it a
  // line break.
  return std::string("<") + tag + " class=\"t\" data-key=\"" + escaped(row.key) + "\">" +
         escaped(row.text) + "</" + tag + ">";
}

// A carriage return is enough for any kind: a button's text with one is laid out filled too, since
// the text element alone would not show the break as the host does.
bool laid_out_filled(const Row& row) {
  return row.kind == Kind::Message || row.kind == Kind::FormatString ||
         row.text.find(u'\r') != std::u16string::npos;
}

// The text as the host shows it, and the text itself beside it.
std::string filled_and_literal(const Row& row, const char* box) {
  std::string out = "<div class=\"";
  out += box;
  out += " shown\">";
  out += shown_filled(row.text);
  out += "</div><div class=\"literal\">text: ";
  out += text_element(row);
  return out + "</div>";
}

// Key, kind, the host's mark, the sense, the line; the findings; the old text.
std::string about(const Row& row) {
  // The sense and the table position are left out when the row has none, so no empty element
  // stands for them.
  std::string out = "<div class=\"about\"><code class=\"key\">" + escaped(row.key) +
                    "</code> <span class=\"kind\">" + std::string(catalogue::kind_name(row.kind)) +
                    "</span> " +
                    (row.host ? "<span class=\"host\">fixed by the host</span>"
                              : "<span class=\"own\">the pack's own</span>");
  if (!row.sense.empty())
    out += " <span class=\"sense\">" + escaped(row.sense) + "</span>";
  if (!row.file.empty())
    out += " <span class=\"where\">" + escaped(catalogue::position(row.file, row.line)) + "</span>";
  out += "</div>";
  for (const catalogue::Finding& f : row.findings)
    out += "<div class=\"finding\" data-rule=\"" + std::string(catalogue::rule_name(f.rule)) +
           "\">" + escaped(catalogue::finding_line(f)) + " <span class=\"rule\">(" +
           std::string(catalogue::rule_name(f.rule)) + ": " +
           escaped(catalogue::rule_words(f.rule)) + ")</span></div>";
  // A row both changed and missing must carry its old text, as `old` is read here without a test.
  // In the branch below `old` may be null, and that is what marks a text as new. A row missing but
  // not changed gets no line about the older pack.
  if (row.changed && row.missing)
    out += "<div class=\"old\">gone: the older pack had <span class=\"was\">" + escaped(*row.old) +
           "</span></div>";
  else if (row.changed)
    out += row.old
               ? "<div class=\"old\">was <span class=\"was\">" + escaped(*row.old) + "</span></div>"
               : "<div class=\"old\">new: the older pack has no such text</div>";
  return out;
}

// The added class names are tied to the selectors in kStyle: "changed" colours the row, "found"
// outlines it, and "missing" alters the words shown for an empty text. Renaming one here means
// renaming it there.
std::string row_classes(const Row& row, const char* base) {
  std::string classes = base;
  if (row.changed)
    classes += " changed";
  if (row.missing)
    classes += " missing";
  if (!row.findings.empty())
    classes += " found";
  return classes;
}

// A row of a dialog or another place that is no menu, laid out by its kind.
std::string placed(const Row& row) {
  std::string shown;
  if (laid_out_filled(row)) {
    const std::string filled = shown_filled(row.text);
    // Only a message gets the box with a title and a button. A format string, or any other kind
    // holding a carriage return, gets the plain formatted frame, so a field label with a line
    // break is not drawn as a label.
    shown = row.kind == Kind::Message
                ? "<div class=\"msgbox\"><div class=\"msgtitle\">Tarnavo</div><div class=\"msgtext "
                  "shown\">" +
                      filled + "</div><span class=\"button\">OK</span></div>"
                : "<div class=\"formatted shown\">" + filled + "</div>";
    shown += "<div class=\"literal\">text: " + text_element(row) + "</div>";
  } else {
    // Messages and format strings never come this far, as laid_out_filled takes them above; a kind
    // without a case of its own is shown as plain text.
    switch (row.kind) {
    case Kind::FieldLabel:
      shown =
          "<label class=\"field\">" + text_element(row) + " <span class=\"input\"></span></label>";
      break;
    case Kind::Choice:
    case Kind::PseudoItem:
    case Kind::Item:
      shown = "<ul class=\"list\"><li>" + text_element(row) + "</li></ul>";
      break;
    case Kind::Button:
      shown = "<span class=\"button\">" + text_element(row) + "</span>";
      break;
    case Kind::StatusText:
      shown = "<div class=\"statusbar\">" + text_element(row) + "</div>";
      break;
    case Kind::ToolHint:
      shown = "<span class=\"tooltip\">" + text_element(row) + "</span>";
      break;
    default:
      shown = "<div class=\"plain\">" + text_element(row) + "</div>";
    }
  }
  return "<div class=\"" + row_classes(row, "row") + "\" id=\"k-" + escaped(row.key) + "\">" +
         shown + about(row) + "</div>\n";
}

// Nests the rows of one place under their sub-menu captions. It keeps pointers to the rows and
// copies of their keys, so the rows must outlive it; the caller's `done` set, not the object,
// records what has been written.
class Menus {
public:
  explicit Menus(const std::vector<const Row*>& rows) {
    // All captions are gathered before any item is assigned, because an item may stand ahead of
    // its caption in the rows. An item whose caption is not a sub-menu caption among these rows
    // stays at the top level.
    for (const Row* row : rows)
      if (row->kind == Kind::SubmenuCaption)
        captions_.insert(row->key);
    for (const Row* row : rows)
      if (!row->caption.empty() && captions_.contains(row->caption))
        items_[row->caption].push_back(row);
  }
  // A row that a sub-menu caption lays out under itself.
  bool under_caption(const Row& row) const { return captions_.contains(row.caption); }

  std::string item(const Row& row, std::set<std::string>& done) const {
    // Marking the key before going down is what ends the recursion. If A is under B and B under A,
    // item(A) writes A, then B inside it, and the second call for A returns nothing.
    if (!done.insert(row.key).second)
      return {};
    const auto items = items_.find(row.key);
    std::string out =
        "<li class=\"" +
        row_classes(row, row.kind == Kind::SubmenuCaption ? "row submenu" : "row item") +
        "\" id=\"k-" + escaped(row.key) + "\"";
    if (row.kind == Kind::SubmenuCaption)
      out += " data-caption=\"" + escaped(row.key) + "\"";
    out += '>';
    out += laid_out_filled(row) ? filled_and_literal(row, "formatted") : text_element(row);
    out += about(row);
    if (items != items_.end()) {
      out += "<ul class=\"items\">\n";
      for (const Row* sub : items->second)
        out += item(*sub, done);
      out += "</ul>";
    }
    return out + "</li>\n";
  }

private:
  std::set<std::string> captions_;
  // From a sub-menu caption's key to the rows directly under it, in the order given; deeper levels
  // are reached through the recursion in item.
  std::map<std::string, std::vector<const Row*>> items_;
};

std::string menu(const std::string& place, const std::vector<const Row*>& rows) {
  const Menus menus(rows);
  // Shared by both loops and every nested call, so a key is written once in this menu.
  std::set<std::string> done;
  std::string out = "<div class=\"menu\" data-place=\"" + escaped(place) + "\">\n";
  // Items are collected apart from the headings, so that menu captions come out above the list
  // even when they follow some items in the rows.
  std::string items;
  for (const Row* row : rows) {
    // Such a row is written by its caption's own call to item, inside that caption's list.
    if (menus.under_caption(*row))
      continue;
    if (row->kind == Kind::MenuCaption && done.insert(row->key).second)
      out += "<div class=\"" + row_classes(*row, "row menucaption") + "\" id=\"k-" +
             escaped(row->key) + "\">" + text_element(*row) + about(*row) + "</div>\n";
    else
      items += menus.item(*row, done);
  }
  // items whose captions complete one another reach no menu: shown here, never lost
  for (const Row* row : rows)
    if (!done.contains(row->key))
      items += menus.item(*row, done);
  return out + "<ul class=\"items\">\n" + items + "</ul></div>\n";
}

// The words "(empty)" and "(not in the pack)" and the sub-menu arrow come from the style, so the
// text elements hold nothing but the text itself. unicode-bidi:isolate keeps a right-to-left text
// from reordering the words around it.
constexpr std::string_view kStyle = R"css(
body{font:14px/1.35 "DejaVu Sans",Arial,sans-serif;margin:0;padding:12px;background:#eef0f3;color:#111}
h1{font-size:20px;margin:0 0 4px}h2{font-size:15px;margin:0 0 6px}
.summary{margin:0 0 10px;color:#333}
.t,.was,.finding,.about,.sense,.key{unicode-bidi:isolate;overflow-wrap:anywhere}
.t:empty::after{content:"(empty)";color:#888;font-style:italic}
.missing .t:empty::after{content:"(not in the pack)"}
.menubar{display:flex;flex-wrap:wrap;gap:8px;align-items:flex-start;max-width:100%}
.menu{flex:0 1 300px;min-width:0;background:#fff;border:1px solid #999;box-shadow:2px 2px 4px #0003}
.menucaption{background:#2f4f7f;color:#fff;padding:4px 8px;font-weight:bold}
ul.items{list-style:none;margin:0;padding:2px 0}
ul.items ul.items{border-left:3px solid #9ab;margin:2px 0 2px 10px;background:#f6f8fb}
li.row{padding:2px 8px;border-bottom:1px solid #eee}
li.submenu>.t::after{content:" \25B8"}
.about{font-size:11px;color:#555}
.about .key{font-size:11px;color:#036}
.about .host{color:#804000}
.finding{font-size:12px;color:#a00;font-weight:bold}.rule{font-weight:normal}
.found{outline:2px solid #c00}
.changed{background:#fff3b0!important}
.old{font-size:12px;color:#630}.was{text-decoration:line-through}
.places{display:flex;flex-wrap:wrap;gap:8px;margin-top:12px}
.dialog{flex:1 1 380px;min-width:0;background:#f4f4f4;border:1px solid #888;padding:8px}
.dialog>.row{margin:4px 0}
.field{display:flex;gap:6px;align-items:center}
.input{flex:0 0 90px;height:16px;border:1px solid #777;background:#fff}
ul.list{margin:0;padding:0 0 0 16px}
.button{display:inline-block;border:1px solid #555;border-radius:3px;padding:2px 10px;background:#e4e4e4}
.statusbar{border-top:1px solid #888;background:#ddd;padding:1px 6px;font-size:12px}
.tooltip{display:inline-block;background:#ffffe1;border:1px solid #333;padding:1px 4px;font-size:12px}
.msgbox{background:#fff;border:1px solid #555;max-width:360px;box-shadow:2px 2px 4px #0003}
.msgtitle{background:#2f4f7f;color:#fff;padding:2px 6px;font-size:12px}
.msgtext{padding:8px}.msgbox .button{margin:0 8px 8px}
.formatted{background:#fff;border:1px dashed #888;padding:4px}
.arg{background:#d8ecff;border-radius:2px}
.literal{font-size:12px;color:#333}.literal .t{white-space:pre-wrap;font-family:monospace}
.menucaption .about,.menucaption .about *{color:#dde}
)css";

} // namespace

std::string html(const Page& page) {
  // the places in the order their first text comes
  std::vector<std::string> places;
  // The map sorts by name, so the page's order is kept in `places` alone. The row pointers lead
  // into page.rows, which is not altered here.
  std::map<std::string, std::vector<const Row*>> in_place;
  std::set<std::string> menu_places;
  std::size_t findings = 0, changed = 0;
  // an item of a sub-menu stands in its caption's menu, wherever its own
  // PLACE line puts it ("Filter menu, Blur sub-menu" under "Filter menu")
  std::map<std::string_view, const Row*> by_key;
  // Should two rows have the same key, emplace keeps the first, and captions resolve to that one.
  for (const Row& row : page.rows)
    by_key.emplace(row.key, &row);
  // Climbs from caption to caption and gives the place of the topmost one. An item placed in
  // "Filter menu, Blur sub-menu", under a caption placed in "Filter menu", gets "Filter menu", so
  // that menu receives both together and can nest them. A caption that is unknown or no sub-menu's
  // ends the climb. The hop limit, the number of rows, is enough for any real chain and stops
  // captions that form a loop.
  const auto home = [&](const Row& row) -> const std::string& {
    const Row* at = &row;
    for (std::size_t hops = 0; hops < page.rows.size() && !at->caption.empty(); ++hops) {
      const auto caption = by_key.find(at->caption);
      if (caption == by_key.end() || caption->second->kind != Kind::SubmenuCaption)
        break;
      at = caption->second;
    }
    return at->place;
  };
  for (const Row& row : page.rows) {
    const std::string& place = home(row);
    auto& rows = in_place[place];
    // An empty list means the place is met for the first time, so this test must come before the
    // row is added.
    if (rows.empty())
      places.push_back(place);
    rows.push_back(&row);
    // a place that holds a menu's or a sub-menu's caption is laid out as a menu
    if (row.kind == Kind::MenuCaption || row.kind == Kind::SubmenuCaption)
      menu_places.insert(place);
    findings += row.findings.size();
    // A bool adds 0 or 1, so this counts the changed rows, gone ones included if they are marked
    // changed.
    changed += row.changed;
  }

  std::string out = "<!DOCTYPE html>\n<html lang=\"et\"><head><meta charset=\"utf-8\">\n"
                    // nothing is fetched and no script runs, whatever a text holds
                    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                    "style-src 'unsafe-inline'\">\n"
                    "<meta name=\"viewport\" content=\"width=device-width\">\n<title>" +
                    escaped(page.title) + "</title>\n<style>" + std::string(kStyle) +
                    "</style></head>\n<body>\n<h1>" + escaped(page.title) +
                    "</h1>\n<p class=\"summary\">" + std::to_string(page.rows.size()) + " texts, " +
                    std::to_string(findings) + (findings == 1 ? " finding" : " findings");
  if (!page.against.empty())
    out += ", " + std::to_string(changed) + " changed against " + escaped(page.against);
  out += ". Beside each text: its key, its kind, whether the host fixes it, its English sense "
         "and its table line.</p>\n<div class=\"menubar\" id=\"menubar\">\n";
  // Places are gone through twice, menus first and the others below them, each time in the same
  // order; a place appears in one of the two parts only.
  for (const std::string& place : places)
    if (menu_places.contains(place))
      out += menu(place, in_place[place]);
  out += "</div>\n<div class=\"places\">\n";
  for (const std::string& place : places) {
    if (menu_places.contains(place))
      continue;
    out += "<section class=\"dialog\" data-place=\"" + escaped(place) + "\"><h2>" + escaped(place) +
           "</h2>\n";
    for (const Row* row : in_place[place])
      out += placed(*row);
    out += "</section>\n";
  }
  return out + "</div>\n</body></html>\n";
}

} // namespace review
