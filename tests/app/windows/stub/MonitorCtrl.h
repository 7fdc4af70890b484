// Test stand-in for the program's monitor control and text wrapping.
#pragma once

#include <windows.h>

#include <QFontMetrics>
#include <QString>

class CMonitorCtrl {
 public:
  CMonitorCtrl() = default;
  virtual ~CMonitorCtrl() = default;
  BOOL GetWindowMonitorRect(HWND window, DWORD flags, RECT* rect, int kind);
};

QString WrapTextByWidth(const QString& text, QFontMetrics metrics, int maxWidth);
