// The one settling of a typed genre, shared by the tag editor and
// `vantrel-cli tags`: what each kind of text the user may type settles on.
#include "id3/GenreTable.h"

#include <gtest/gtest.h>

using vantrel::id3::genreName;
using vantrel::id3::kNoGenre;
using vantrel::id3::settleGenre;

TEST(GenreSettleTest, ATypedTextSettlesOnOneCode) {
    struct Case {
        const char* typed;
        int code;
    };
    const Case cases[] = {
        {"", kNoGenre},
        // A number is the code itself, named or not (ID3v1 holds any byte).
        {"17", 17},
        {"0", 0},
        {"200", 200},
        {"255", kNoGenre},
        {"256", kNoGenre},
        {"-1", kNoGenre},
        // The first name, in code order, that holds the text as typed.
        {"Rock", 1},
        {"Hip", 7},
        {"Pop", 13},
        {"Blues", 0},
        {"Synth Pop", 147},
        {" Rock", 1},
        // Nothing holds it as typed: another case or spelling of a name.
        {"rock", 17},
        {"hip-hop", 7},
        {"Jazz+Funk", 29},
        {"(17)", 17},
        {"zzz", kNoGenre},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(settleGenre(QString::fromUtf8(c.typed)), c.code);
    }
}

// Every name of the list settles on a code whose name holds it: the list's
// own names never fall through to "no genre".
TEST(GenreSettleTest, EveryListNameSettlesOnANameThatHoldsIt) {
    for (int code = 0; code < vantrel::id3::kGenreCount; ++code) {
        const QString name = genreName(code);
        if (name.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        const int settled = settleGenre(name);
        ASSERT_NE(settled, kNoGenre);
        EXPECT_TRUE(genreName(settled).contains(name));
        EXPECT_LE(settled, code);
    }
}
