#include "report/Redaction.h"

#include <gtest/gtest.h>

#include <string>

using vellmark::redacted;

namespace {

struct Case {
    const char* name;
    const char* input;
    const char* expected;
};

constexpr const char* home = "/home/anna";

// Each text is redacted with e-mail addresses removed, and a second time, which changes nothing.
const Case cases[] = {
    // Home and users' folders
    {"home", "log at /home/anna/.cache/x", "log at ~/.cache/x"},
    {"otherHome", "see /Users/berta/Library", "see ~/Library"},
    {"userInQuotes", R"(open "/Users/berta/a b")", R"(open "~/a b")"},
    {"userInGuillemets", "«/Users/berta» weg", "«~» weg"},
    {"userInEnglishQuotes", "“/Users/berta”", "“~”"},
    {"userInBrackets", "(/Users/berta) [/Users/cleo]", "(~) [~]"},
    {"userInApostrophes", "'/Users/berta'", "'~'"},
    {"userWithUmlaut", "/Users/jürgen/x", "~/x"},
    {"userInKanji", "/Users/太郎/x", "~/x"},
    {"userBeforeNoBreakSpace", "/Users/berta\u00A0und", "~\u00A0und"},
    {"usersAlone", "ls /Users/ and /Users", "ls /Users/ and /Users"},
    {"usersLowerCase", "/users/berta/x", "/users/berta/x"},
    // Named secrets
    {"bearer", "Authorization: Bearer abcdefghij0123456789", "Authorization: Bearer <redacted>"},
    {"tokenColon", "token: abcdefghij012345", "token <redacted>"},
    {"tokenEquals", "TOKEN=abcdefghij012345 next", "TOKEN <redacted> next"},
    {"apiKeyDash", "api-key: abcdefghij012345", "api-key <redacted>"},
    {"apiKeyUnderscore", "api_key=abcdefghij012345", "api_key <redacted>"},
    {"secret", "secret = abc/def+ghi=jkl.mno_pqr", "secret <redacted>"},
    {"password", "password:abcdefghij012345", "password <redacted>"},
    {"passwort", "Passwort: abcdefghij012345", "Passwort <redacted>"},
    {"valueOnNextLine", "token:\n  abcdefghij012345", "token <redacted>"},
    {"afterPunctuation", "(token abcdefghij012345)", "(token <redacted>)"},
    {"twoInOneLine", "token abcdefghij012345 secret abcdefghij012345",
     "token <redacted> secret <redacted>"},
    {"shortValue", "password: abc", "password: abc"},
    {"fifteenCharacters", "token: abcdefghij01234", "token: abcdefghij01234"},
    {"wordGoesOn", "tokens: abcdefghij012345", "tokens: abcdefghij012345"},
    {"endOfAWord", "mytoken: abcdefghij012345", "mytoken: abcdefghij012345"},
    {"afterAnUmlaut", "ätoken: abcdefghij012345", "ätoken: abcdefghij012345"},
    {"afterUnderscore", "my_token: abcdefghij012345", "my_token: abcdefghij012345"},
    {"keyAlone", "the token is", "the token is"},
    // Keys with known prefixes
    {"sk", "key sk-abcdefghij01", "key <redacted>"},
    {"skAnt", "(sk-ant-api03-abc_DEF-123)", "(<redacted>)"},
    {"ghp", "ghp-abcdefghij01 gho-abcdefghij01", "<redacted> <redacted>"},
    {"slack", "xoxb-1234567890ab,xoxp-1234567890ab", "<redacted>,<redacted>"},
    {"tooShort", "sk-abcdefghij0", "sk-abcdefghij0"},
    {"insideAWord", "risk-abcdefghij01 disk-abcdefghijkl", "risk-abcdefghij01 disk-abcdefghijkl"},
    {"otherPrefix", "xoxc-1234567890ab", "xoxc-1234567890ab"},
    // E-mail addresses
    {"address", "as anna@example.org.", "as …@…."},
    {"addressWithPlus", "<anna.b+x@mail.example.co.uk>", "<…@…>"},
    {"noTopLevel", "anna@localhost", "anna@localhost"},
    // What the rules leave
    {"figures", "Claude 54% used, resets 14:46", "Claude 54% used, resets 14:46"},
    {"nothing", "", ""},
};

TEST(Redaction, removesSecretsAndIsStable) {
    for (const auto& [name, input, expected] : cases) {
        const auto once = redacted(input, home, false);
        ASSERT_TRUE(once) << name;
        EXPECT_EQ(*once, expected) << name;
        EXPECT_EQ(redacted(*once, home, false), once) << name << ", second time";
    }
}

TEST(Redaction, leavesAddressesOnlyWhenAsked) {
    EXPECT_EQ(redacted("anna@example.org", home, true), "anna@example.org");
    EXPECT_EQ(redacted("token anna1234567890123 anna@example.org", home, true),
              "token <redacted> anna@example.org");
}

TEST(Redaction, homeOfOneCharacterIsNoPath) {
    EXPECT_EQ(redacted("/usr/bin", "/", false), "/usr/bin");
    EXPECT_EQ(redacted("/usr/bin", "", false), "/usr/bin");
    EXPECT_EQ(redacted("/é/bin", "/é", false), "~/bin");
}

// A log holds what CLIs printed, and those print any bytes.
TEST(Redaction, bytesThatAreNoTextPassUnchanged) {
    EXPECT_EQ(redacted("\xFF\xFE a@b.de \xC3", home, false), "\xFF\xFE …@… \xC3");
    EXPECT_EQ(redacted("/Users/J\xFCrgen/x", home, false), "~/x");
    EXPECT_EQ(redacted("«/Users/anna» \xFF", home, false), "«~» \xFF");
    EXPECT_EQ(redacted("\U0010FFC3 \xFF", home, false), "\U0010FFC3 \xFF");
    std::string every;
    for (int byte = 0; byte < 256; ++byte) {
        every += static_cast<char>(byte);
    }
    EXPECT_EQ(redacted(every, home, false), every);
}

} // namespace
