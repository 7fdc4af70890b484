// What nearly every Qt test program includes, compiled once for all of
// them (ZeloTestPch). Only headers of Qt and the standard library: what a
// test includes of its own stays in its sources.
#pragma once

#include <QtTest>
#include <QtWidgets>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
