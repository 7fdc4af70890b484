/*
 * Teletext navigation keeps the current page and sub-page as BCD numbers and shows them through
 * command 2020. Each step keeps the number valid BCD and wraps around at the ends of the range.
 * Page steps reset the sub-page to 1. FollowLink only asks the engine for a link's target and
 * stores it; it does not show the page. Without an engine entry point, ShowPage and GoToPage
 * return 2 and the 2017 to 2019 commands return 1.
 */
#include "Teletext.h"

#include "EngineCommand.h"

namespace {
// Both ranges include their end values: pages 0x100 to 0x899, sub-pages 0x01 to 0x79.
const unsigned kFirstPage = 0x100, kLastPage = 0x899, kFirstSub = 0x01, kLastSub = 0x79;

// The record that command 2021 fills with the page a link leads to.
struct LinkRequest {
  int32_t key;
  int32_t* newPage;
  int32_t* newSub;
};
}  // namespace

CTeletext::CTeletext(intptr_t engineHandle, PFN_FramewickInterface framewickInterface)
  : m_engineHandle(engineHandle), m_framewickInterface(framewickInterface) {}

CTeletext::~CTeletext() = default;

// Stepping up from 0x109 gives 0x10A, whose low digit is over 9, so the result becomes 0x110.
// Stepping down from 0x110 gives 0x10F, and subtracting 6 gives 0x109. From 0x199 up, the result
// goes 0x19A, then 0x1A0, then 0x200. From 0x200 down, it goes 0x1FF, then 0x1F9, then 0x199.
unsigned CTeletext::BcdStep(unsigned n, bool up) {
  if ((n & 0xF) > 9) n = up ? ((n >> 4) + 1) << 4 : n - 6;
  if (((n >> 4) & 0xF) > 9) n = up ? ((n >> 8) + 1) << 8 : n - 0x60;
  return n;
}

int CTeletext::ShowPage(int page, int sub, int a3) {
  if (!HasEngine()) return 2;
  return m_framewickInterface(m_engineHandle, 2020, FW_ADDR(page), FW_ADDR(sub), FW_ADDR(a3));
}

int CTeletext::NextPage() {
  m_sub = 1;
  // After 0x899 the page wraps to 0x100; before 0x100 it wraps to 0x899.
  m_page = m_page >= kLastPage ? kFirstPage : BcdStep(m_page + 1, true);
  return ShowCurrent();
}

int CTeletext::PreviousPage() {
  m_sub = 1;
  m_page = m_page <= kFirstPage ? kLastPage : BcdStep(m_page - 1, false);
  return ShowCurrent();
}

int CTeletext::NextSubPage() {
  m_sub = m_sub >= kLastSub ? kFirstSub : BcdStep(m_sub + 1, true);
  return ShowCurrent();
}

int CTeletext::PreviousSubPage() {
  // Sub-page 1 (or anything below it) wraps to 0x79.
  m_sub = m_sub < 2 ? kLastSub : BcdStep(m_sub - 1, false);
  return ShowCurrent();
}

int CTeletext::HomePage() {
  m_page = kFirstPage;
  m_sub = 1;
  return ShowCurrent();
}

int CTeletext::GoToPage(int page, int sub) {
  if (page < static_cast<int>(kFirstPage) || page > static_cast<int>(kLastPage) ||
      sub < static_cast<int>(kFirstSub) || sub > static_cast<int>(kLastSub))
    return 2;
  // The range check works on the raw integers, and BcdStep then rounds a non-BCD input up. For
  // example, 0x10A becomes 0x110.
  m_page = BcdStep(static_cast<unsigned>(page), true);
  m_sub = BcdStep(static_cast<unsigned>(sub), true);
  return ShowCurrent();
}

// Always returns 0; a null output pointer is skipped.
int CTeletext::GetPage(int* page, int* sub) const {
  if (page) *page = static_cast<int>(m_page);
  if (sub) *sub = static_cast<int>(m_sub);
  return 0;
}

int CTeletext::FollowLink(int key) {
  // The value -1 marks "not filled". If the engine leaves a value untouched, or there is no
  // engine, that part of the position stays the same. The method returns 0 in every case.
  int32_t newPage = -1, newSub = -1;
  LinkRequest request{key, &newPage, &newSub};
  int a2 = 0, a3 = 0;
  if (HasEngine())
    m_framewickInterface(m_engineHandle, 2021, FW_ADDR(request), FW_ADDR(a2), FW_ADDR(a3));
  if (newPage != -1) m_page = static_cast<unsigned>(newPage);
  if (newSub != -1) m_sub = static_cast<unsigned>(newSub);
  return 0;
}

int CTeletext::Command2017(int a1) {
  return HasEngine() ? m_framewickInterface(m_engineHandle, 2017, FW_ADDR(a1), 0, 0) : 1;
}

int CTeletext::Command2018(int a1) {
  return HasEngine() ? m_framewickInterface(m_engineHandle, 2018, FW_ADDR(a1), 0, 0) : 1;
}

int CTeletext::Command2019(int a1) {
  return HasEngine() ? m_framewickInterface(m_engineHandle, 2019, FW_ADDR(a1), 0, 0) : 1;
}
