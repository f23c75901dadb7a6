/*
 * Declares the entry point of the write command, which takes its arguments.
 */
#pragma once

#include <QStringList>

namespace vantrel::cli {

int runWrite(const QStringList& arguments);

} // namespace vantrel::cli
