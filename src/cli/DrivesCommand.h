/*
 * Declares the drives command's entry point for the terminal front end.
 */
#pragma once

#include <QStringList>

namespace vantrel::cli {

int runDrives(const QStringList& arguments);

} // namespace vantrel::cli
