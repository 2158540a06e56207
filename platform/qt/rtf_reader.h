// Reader for the rich text our help file is written in, into a QTextDocument.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace plat {

// Understands: the font and colour tables, \pard \par \line \tab, \b \i \ul \ulnone \plain,
// \fs (half-points), \f, \cf, \ql \qc \qr \qj, \li \fi \sb \sa (twips), \'hh (code page 1252),
// \u (Unicode), \~ and the escapes \\ \{ \}. Other control words are skipped, and so are {\* ...}
// groups and the groups of the document-information destinations.
// The document is cleared first. On a bad file (not rich text, unbalanced braces, a broken escape)
// returns false with the reason in error; the document is then left empty.
bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr);

// Reads a file (at most 16 MiB) with readRtf.
bool loadRtfFile(const QString& path, QTextDocument& document, QString* error = nullptr);

} // namespace plat
