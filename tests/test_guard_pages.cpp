// Every copy against a guard page: the buffer holds exactly the min(L, count)
// + 1 units the host must provide, with an inaccessible page right after it
// (or right before it), so a write one unit too far faults on the spot.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <string>

#include "lib/catalogue/entry.h"
#include "tests/support/pack.h"
#include "tests/support/report.h"
#include "tests/support/sweep.h"

namespace {

// One writable page between two PROT_NONE pages.
class GuardedPage {
public:
  GuardedPage() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
    void* map = mmap(nullptr, 3 * size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
      return;
    base_ = static_cast<char*>(map);
    if (mprotect(base_ + size_, size_, PROT_READ | PROT_WRITE) != 0)
      base_ = nullptr;
  }
  ~GuardedPage() {
    if (base_)
      munmap(base_, 3 * size_);
  }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  bool mapped() const { return base_ != nullptr; }
  char16_t* first_unit() const { return reinterpret_cast<char16_t*>(base_ + size_); }
  // A buffer of `units` whose last unit is the last before the guard after.
  char16_t* ending_with(std::size_t units) const {
    return reinterpret_cast<char16_t*>(base_ + 2 * size_) - units;
  }
  std::size_t units() const { return size_ / sizeof(char16_t); }

private:
  std::size_t size_;
  char* base_ = nullptr;
};

// A fault inside a call comes back here, so the test names the entry and the
// count instead of dying.
sigjmp_buf fault_return;
void on_fault(int) { siglongjmp(fault_return, 1); }

class GuardPages : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(page_.mapped());
    struct sigaction action = {};
    action.sa_handler = on_fault;
    sigaction(SIGSEGV, &action, &old_segv_);
    sigaction(SIGBUS, &action, &old_bus_);
  }
  void TearDown() override {
    sigaction(SIGSEGV, &old_segv_, nullptr);
    sigaction(SIGBUS, &old_bus_, nullptr);
  }

  // Calls the entry on `buffer` and describes what broke the contract.
  static std::string fault_of(TextEntry entry, bool garbage, char16_t* buffer,
                              std::u16string_view text, std::uint32_t count) {
    const std::size_t k = count < text.size() ? count : text.size();
    if (sigsetjmp(fault_return, 1))
      return "faulted";
    auto wide = reinterpret_cast<WideTextEntry>(reinterpret_cast<void (*)()>(entry));
    char16_t* result = garbage ? wide(buffer, sweep::kGarbage | count) : entry(buffer, count);
    if (result != buffer)
      return "result is not the buffer";
    if (std::u16string_view(buffer, k) != text.substr(0, k) || buffer[k] != 0)
      return "wrong text or no zero at " + std::to_string(k);
    return {};
  }

  GuardedPage page_;
  struct sigaction old_segv_, old_bus_;
};

TEST_F(GuardPages, NoEntryWritesPastTheUnitsTheHostProvides) {
  for (const auto& e : catalogue::compiled()) {
    TextEntry entry = pack().entry(std::string(e.key));
    ASSERT_NE(entry, nullptr) << report::line_of(e.key);
    for (std::uint32_t count : sweep::counts_for(e.text.size()))
      for (bool garbage : {false, true}) {
        const std::size_t k = count < e.text.size() ? count : e.text.size();
        char16_t* buffer = page_.ending_with(k + 1);
        std::fill(buffer, buffer + k + 1, sweep::kCanary);
        EXPECT_EQ(fault_of(entry, garbage, buffer, e.text, count), "")
            << report::line_of(e.key) << " (count " << count
            << (garbage ? " with garbage in the upper half" : "") << ")";
      }
  }
}

TEST_F(GuardPages, NoEntryWritesBeforeABufferAtTheStartOfAPage) {
  char16_t* buffer = page_.first_unit();
  for (const auto& e : catalogue::compiled()) {
    TextEntry entry = pack().entry(std::string(e.key));
    ASSERT_NE(entry, nullptr) << report::line_of(e.key);
    for (std::uint32_t count : sweep::counts_for(e.text.size())) {
      std::fill(buffer, buffer + page_.units(), sweep::kCanary);
      EXPECT_EQ(fault_of(entry, false, buffer, e.text, count), "")
          << report::line_of(e.key) << " (count " << count << ")";
      const std::size_t k = count < e.text.size() ? count : e.text.size();
      EXPECT_EQ(std::u16string_view(buffer + k + 1, page_.units() - k - 1)
                    .find_first_not_of(sweep::kCanary),
                std::u16string_view::npos)
          << report::line_of(e.key) << " (count " << count << ") touched a unit after the zero";
    }
  }
}

} // namespace
