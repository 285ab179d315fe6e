// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// GIFT's text in HTML or Markdown as the plain text a student reads: no tags or marks, each
// paragraph or <br> a line break, HTML's named characters as the characters they are.
#include <QString>

namespace Gift {

QString TextoDeHtml(const QString& html);
QString TextoDeMarkdown(const QString& md);

}  // namespace Gift
