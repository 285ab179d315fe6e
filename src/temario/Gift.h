// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT, the question-bank format of Moodle and other learning platforms: what its reader and
// its writer share.
#include <QString>

namespace Gift {

// The characters GIFT reserves: each written after a backslash when it is text.
inline const QString kReservados = QStringLiteral("~=#{}:\\");

}  // namespace Gift
