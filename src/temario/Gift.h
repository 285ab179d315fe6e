// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT, the question-bank format of Moodle and other learning platforms: what its reader and
// its writer share.
#include <QString>

namespace Gift {

// The characters GIFT reserves: each written after a backslash when it is text.
inline const QString kReservados = QStringLiteral("~=#{}:\\");

// Moodle's editor's HTML, and Markdown, as the plain text a student reads (LectorGift.cpp).
QString HtmlAPlano(const QString& html);
QString MarkdownAPlano(const QString& md);

}  // namespace Gift
