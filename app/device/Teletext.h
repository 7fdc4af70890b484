// Teletext navigation on a tuner's engine object. Page numbers are BCD:
// pages 0x100..0x899, sub-pages 0x01..0x79.
#pragma once

#include "FramewickApi.h"

class CTeletext {
 public:
  // Keeps copies of the tuner's handle and entry point; must not outlive it.
  CTeletext(intptr_t engineHandle, PFN_FramewickInterface framewickInterface);
  virtual ~CTeletext();

  int ShowPage(int page, int sub, int a3);  // 2020
  int NextPage();
  int PreviousPage();
  int NextSubPage();
  int PreviousSubPage();
  int HomePage();
  int GoToPage(int page, int sub);
  int FollowLink0() { return FollowLink(0); }
  int FollowLink1() { return FollowLink(1); }
  int FollowLink2() { return FollowLink(2); }
  int FollowLink3() { return FollowLink(3); }
  int GetPage(int* page, int* sub) const;
  int Command2017(int a1);
  int Command2018(int a1);
  int Command2019(int a1);

  // Keeps n a valid BCD number after a step up or down by one.
  static unsigned BcdStep(unsigned n, bool up);

 private:
  int FollowLink(int key);  // 2021
  int ShowCurrent() { return ShowPage(static_cast<int>(m_page), static_cast<int>(m_sub), 1); }
  bool HasEngine() const { return m_framewickInterface != nullptr; }

  intptr_t m_engineHandle;
  PFN_FramewickInterface m_framewickInterface;
  unsigned m_page = 0x100;
  unsigned m_sub = 1;
};
