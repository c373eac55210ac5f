// SPDX-License-Identifier: MIT
// The windows show the captions and messages of the shipped language file in every test.
#include "LangStrNS.h"

#include <gtest/gtest.h>

namespace
{

class ShippedLanguageFile : public ::testing::Environment
{
public:
    void SetUp() override
    {
        LangStrNS::setLangFile(QStringLiteral(VARNEX_TEST_DATA_DIR "/../../etc/lang_str.ini"));
    }
};

// Registered before main runs, so every windows test program that links this file has it.
[[maybe_unused]] ::testing::Environment *const kShippedLanguageFile =
    ::testing::AddGlobalTestEnvironment(new ShippedLanguageFile);

} // namespace
