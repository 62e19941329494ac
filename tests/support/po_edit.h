// An exported PO file edited as a translator's tool would edit it.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The entry of `key` with its msgstr, continuation lines and all, replaced by
// `msgstr`, in PO notation.
inline std::string with_msgstr(std::string po, const std::string& key, const std::string& msgstr) {
  const std::size_t at = po.find("msgctxt \"" + key + "\"\n");
  EXPECT_NE(at, po.npos) << key;
  const std::size_t begin = po.find("\nmsgstr ", at) + 1;
  std::size_t end = po.find("\n\n", begin);
  end = end == po.npos ? po.size() - 1 : end;
  return po.replace(begin, end - begin, "msgstr \"" + msgstr + "\"");
}
