// What nearly every Qt test program includes, compiled once for all of
// them (ZeloTestPch_*): QtTest and the headers of the Qt modules the
// program uses, and the standard library's most used. What a test includes
// of its own stays in its sources.
#pragma once

#include <QtTest>
#if defined(QT_WIDGETS_LIB)
#include <QtWidgets>
#elif defined(QT_GUI_LIB)
#include <QtGui>
#endif

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
