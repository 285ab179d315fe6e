// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <memory>

// One part of the platform as a command holds it: the platform's own slot, so that a part put in
// later (tests do) is the one used.
template <class T>
using Puerto = const std::unique_ptr<T>&;
