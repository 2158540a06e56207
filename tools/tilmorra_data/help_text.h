// The solitaire's help text "tlx.rtf", written in the small rich-text subset the program reads.
#pragma once

#include <QByteArray>

namespace tdata {

QByteArray helpText();

} // namespace tdata
