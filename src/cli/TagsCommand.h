/*
 * Declares runTags, which parses and runs the tags command, and its usage text.
 */
#pragma once

#include <QStringList>

namespace vantrel::cli {

extern const char* const kTagsUsage;
int runTags(const QStringList& arguments);

} // namespace vantrel::cli
