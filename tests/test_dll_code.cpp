// The DLL's code needs no unwind data. It has none (no .pdata), so Windows
// treats every function as a leaf: one that never moves the stack pointer.
// A function that pushes, calls or sets up a frame would, on a fault inside
// it, unwind to whatever its stack holds instead of the caller's code. GCC
// makes such a frame in the copy when mingw-w64's stack realignment is left
// on (the pack builds with -mno-stackrealign).
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run.h"

namespace {

struct Instruction {
  std::string address, text; // text: "mnemonic operands", comment dropped
};

// objdump prints "  address:\tbytes\tmnemonic operands  # comment"; a long
// instruction's further bytes come on a line with no third field.
std::vector<Instruction> disassembly(const std::string& path) {
  const support::Outcome run =
      support::run({"x86_64-w64-mingw32-objdump", "-d", "--no-show-raw-insn", path});
  std::vector<Instruction> code;
  if (run.status != 0)
    return code;
  for (const std::string& s : support::lines_of(run.out)) {
    const auto colon = s.find(":\t");
    if (colon == std::string::npos)
      continue;
    std::string text = s.substr(colon + 2);
    text.erase(std::min(text.find('#'), text.find_last_not_of(" \r\n") + 1));
    text.erase(text.find_last_not_of(' ') + 1);
    code.push_back({s.substr(s.find_first_not_of(' '), colon - s.find_first_not_of(' ')), text});
  }
  return code;
}

TEST(DllCode, NoInstructionMovesTheStackPointer) {
  const std::vector<Instruction> code = disassembly(ZEVIK_DLL);
  // every entry is at least a load and a jump
  ASSERT_GE(code.size(), 2 * 946u) << "x86_64-w64-mingw32-objdump printed no code of " ZEVIK_DLL;
  // push, pop, call, enter and leave move it; any other instruction that
  // does names it as its destination, the last operand in this syntax
  const std::regex moves_rsp(R"(^(push|pop|call|enter|leave)\S*( .*)?$|^\S+ (.*,)?%(rsp|esp|sp)$)");
  std::string found;
  for (const Instruction& i : code)
    if (std::regex_match(i.text, moves_rsp))
      found += "\n  " + i.address + ": " + i.text;
  EXPECT_TRUE(found.empty())
      << "these instructions move the stack pointer, in a DLL with no unwind "
         "data for them:"
      << found;
}

} // namespace
