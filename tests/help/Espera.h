// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QTest>
#include <functional>

// Runs the event loop until cond holds or the time is up; the help engine reads its
// contents and index in threads of its own.
inline bool Esperar(const std::function<bool()>& cond, int ms = 10000) { return QTest::qWaitFor(cond, ms); }
