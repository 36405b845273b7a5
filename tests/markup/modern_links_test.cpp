// The modern link rules, one table per rule family. Words are written as typed;
// each is escaped and linked as the conversion does. Where GFM autolinks,
// linkify-it and Django's urlize disagree, a comment says which way we went.
#include <gtest/gtest.h>

#include <string>

#include "markup.h"
#include "markup_reference.h"

namespace scrivane {
namespace {

std::string A(const std::string& href, const std::string& text) { return "<a href=\"" + href + "\">" + text + "</a>"; }
std::string A(const std::string& both) { return A(both, both); }

LinkOptions Modern() {
  LinkOptions options;
  options.modern = true;
  return options;
}

struct ModernCase {
  std::string word;  // as typed
  std::string expected;
  LinkOptions options = Modern();
};

class ModernLinksTest : public testing::TestWithParam<ModernCase> {};

TEST_P(ModernLinksTest, RewritesTheWord) {
  std::string word = GetParam().word;
  EscapeHtml(word);
  MakeLinks(word, GetParam().options);
  EXPECT_EQ(word, GetParam().expected) << GetParam().word;
}

LinkOptions Without(bool LinkOptions::*option) {
  LinkOptions options = Modern();
  options.*option = false;
  return options;
}

INSTANTIATE_TEST_SUITE_P(
    SchemeUrls, ModernLinksTest,
    testing::Values(
        ModernCase{"http://example.com", A("http://example.com")},
        ModernCase{"HTTPS://EXAMPLE.COM/A", A("HTTPS://EXAMPLE.COM/A")},
        ModernCase{"ftp://x.org/pub", A("ftp://x.org/pub")},
        ModernCase{"ftps://x.org", A("ftps://x.org")},
        ModernCase{"sftp://x.org:2222/home", A("sftp://x.org:2222/home")},
        ModernCase{"http://localhost:8080/", A("http://localhost:8080/")},
        ModernCase{"http://127.0.0.1/x", A("http://127.0.0.1/x")},
        ModernCase{"http://[2001:db8::1]:8080/a", A("http://[2001:db8::1]:8080/a")},
        ModernCase{"http://a_b.x.org/", A("http://a_b.x.org/")},  // underscores only before the last two labels
        ModernCase{"http://x.org/?a=1&b=2", A("http://x.org/?a=1&amp;b=2")},
        ModernCase{"mailto:joe@x.org?subject=Hi", A("mailto:joe@x.org?subject=Hi")},
        ModernCase{"mailto:joe@x.org", A("mailto:joe@x.org"), Without(&LinkOptions::emailCheck)},
        // What a URL may not hold is percent-encoded in the HREF, the text stays as typed.
        ModernCase{"http://x.org/a\\b[1]{2}^`", A("http://x.org/a%5Cb%5B1%5D%7B2%7D%5E%60", "http://x.org/a\\b[1]{2}^`")},
        ModernCase{"http://x.org/caf\xC3\xA9#s#t", A("http://x.org/caf%C3%A9#s%23t", "http://x.org/caf\xC3\xA9#s#t")},
        ModernCase{"http://x.org/100%/%41", A("http://x.org/100%25/%41", "http://x.org/100%/%41")}));

INSTANTIATE_TEST_SUITE_P(
    Hosts, ModernLinksTest,
    testing::Values(
        ModernCase{"www.example.com", A("https://www.example.com", "www.example.com")},
        ModernCase{"WWW.Example.COM/a", A("https://WWW.Example.COM/a", "WWW.Example.COM/a")},
        ModernCase{"www.x.org:8080/", A("https://www.x.org:8080/", "www.x.org:8080/")},
        ModernCase{"ftp.x.org/pub", A("ftp://ftp.x.org/pub", "ftp.x.org/pub")},
        ModernCase{"www.example.com,", A("https://www.example.com", "www.example.com") + ","},
        // GFM and urlize link "www.x" too; linkify-it wants a known top-level domain.
        ModernCase{"www.x", A("https://www.x", "www.x")},
        ModernCase{"www.x.org", "www.x.org", Without(&LinkOptions::changeWWW)},
        ModernCase{"ftp.x.org", "ftp.x.org", Without(&LinkOptions::changeFTP)},
        ModernCase{"www.x.org@y.org", A("mailto:www.x.org@y.org", "www.x.org@y.org")}));

INSTANTIATE_TEST_SUITE_P(
    Email, ModernLinksTest,
    testing::Values(
        ModernCase{"joe@example.org", A("mailto:joe@example.org", "joe@example.org")},
        ModernCase{"first.last+tag@a.example.co.uk", A("mailto:first.last+tag@a.example.co.uk",
                                                       "first.last+tag@a.example.co.uk")},
        ModernCase{"a@b.c", A("mailto:a@b.c", "a@b.c")},  // no shortest length as the classic rules have
        ModernCase{"joe@x.org...", A("mailto:joe@x.org", "joe@x.org") + "..."},
        ModernCase{"joe@x.org", "joe@x.org", Without(&LinkOptions::emailCheck)},
        ModernCase{"joe@example", "joe@example"},
        ModernCase{"joe@-x.org", "joe@-x.org"},
        ModernCase{"joe@x.org-", "joe@x.org-"},  // as GFM: a trailing - or _ is no address
        ModernCase{"joe@x.org_", "joe@x.org_"},
        ModernCase{"joe@x_y.org", "joe@x_y.org"},
        ModernCase{"joe@1.2.3.4", "joe@1.2.3.4"},
        ModernCase{".joe@x.org", ".joe@x.org"},
        ModernCase{"jo..e@x.org", "jo..e@x.org"},
        // The local part is ASCII, as GFM's; linkify-it takes any letters.
        ModernCase{"j\xC3\xB6" "e@x.de", "j\xC3\xB6" "e@x.de"}));

INSTANTIATE_TEST_SUITE_P(
    Boundaries, ModernLinksTest,
    testing::Values(
        ModernCase{"text:http://x.org", "text:" + A("http://x.org")},
        ModernCase{"|http://x.org|", "|" + A("http://x.org") + "|"},
        ModernCase{"\xEF\xBD\x9Cwww.x.org\xEF\xBD\x9C", "\xEF\xBD\x9C" + A("https://www.x.org", "www.x.org") + "\xEF\xBD\x9C"},
        ModernCase{"_http://x.org", "_http://x.org"},  // GFM links after "_"; we never start mid-word
        ModernCase{"e.g.http://x.org", "e.g.http://x.org"},
        ModernCase{"xwww.x.org", "xwww.x.org"},
        // linkify-it links inside CJK text; there no space parts words, so we do not.
        ModernCase{"\xE8\xA6\x8B\xE3\x81\xA6http://x.org", "\xE8\xA6\x8B\xE3\x81\xA6http://x.org"},
        ModernCase{"http://x.org/a.", A("http://x.org/a") + "."},
        ModernCase{"http://x.org/a...", A("http://x.org/a") + "..."},
        ModernCase{"http://x.org/a?!:;,", A("http://x.org/a") + "?!:;,"},  // all of them, not one
        ModernCase{"http://x.org/it's'", A("http://x.org/it's") + "'"},
        ModernCase{"http://x.org/a\xE3\x80\x82" "b", A("http://x.org/a") + "\xE3\x80\x82" "b"},
        ModernCase{"http://x.org/a<b>", A("http://x.org/a") + "&lt;b&gt;"},
        ModernCase{"http://x.org/a&", A("http://x.org/a&amp;")},  // the entity is never cut
        ModernCase{"http://x.org:", A("http://x.org") + ":"}));

INSTANTIATE_TEST_SUITE_P(
    Brackets, ModernLinksTest,
    testing::Values(
        ModernCase{"https://en.wikipedia.org/wiki/Foo_(bar)", A("https://en.wikipedia.org/wiki/Foo_(bar)")},
        ModernCase{"https://x.org/a)", A("https://x.org/a") + ")"},  // "(see https://x.org/a)"
        ModernCase{"(https://x.org/w/F_(b)).", "(" + A("https://x.org/w/F_(b)") + ")."},
        ModernCase{"((http://x.org/a)))", "((" + A("http://x.org/a") + ")))"},
        ModernCase{"[http://x.org/[1]]", "[" + A("http://x.org/%5B1%5D", "http://x.org/[1]") + "]"},
        ModernCase{"{www.x.org}", "{" + A("https://www.x.org", "www.x.org") + "}"},
        ModernCase{"\xEF\xBC\x88http://x.org\xEF\xBC\x89", "\xEF\xBC\x88" + A("http://x.org") + "\xEF\xBC\x89"}));

INSTANTIATE_TEST_SUITE_P(
    Wrappers, ModernLinksTest,
    testing::Values(
        ModernCase{"<http://x.org>", "&lt;" + A("http://x.org") + "&gt;"},
        ModernCase{"<me@example.org>.", "&lt;" + A("mailto:me@example.org", "me@example.org") + "&gt;."},
        // A host cut by an entity: read on from it, checked as a whole name.
        ModernCase{"<joe@b\xC3\xBC" "cher.de>", "&lt;" + A("mailto:joe@xn--bcher-kva.de", "joe@b\xC3\xBC" "cher.de") + "&gt;"},
        ModernCase{"<joe@x.org.>", "&lt;" + A("mailto:joe@x.org", "joe@x.org") + ".&gt;"},
        ModernCase{"<joe@x.org-y>", "&lt;joe@x.org-y&gt;"},
        ModernCase{"<http://x.org-y>", "&lt;http://x.org-y&gt;"},
        ModernCase{"<a?b@x.org>", "&lt;" + A("mailto:a%3Fb@x.org", "a?b@x.org") + "&gt;"},
        ModernCase{"\"a&b\"@x.org", A("mailto:%22a%26b%22@x.org", "&quot;a&amp;b&quot;@x.org")},
        ModernCase{"\"webmaster@example.org\".", "&quot;" + A("mailto:webmaster@example.org", "webmaster@example.org") +
                                                     "&quot;."},
        ModernCase{"(email@example.com", "(" + A("mailto:email@example.com", "email@example.com")},
        ModernCase{"'joe@x.org'", "'" + A("mailto:joe@x.org", "joe@x.org") + "'"},
        ModernCase{"\"http://x.org/q\"", "&quot;" + A("http://x.org/q") + "&quot;"},
        ModernCase{"\xE3\x80\x8Cjoe@x.org\xE3\x80\x8D", "\xE3\x80\x8C" + A("mailto:joe@x.org", "joe@x.org") +
                                                            "\xE3\x80\x8D"}));

INSTANTIATE_TEST_SUITE_P(
    NonAsciiHosts, ModernLinksTest,
    testing::Values(
        ModernCase{"http://b\xC3\xBC" "cher.de/", A("http://xn--bcher-kva.de/", "http://b\xC3\xBC" "cher.de/")},
        ModernCase{"http://B\xC3\xBC" "cher.DE/Stra\xC3\x9F" "e",
                   A("http://xn--bcher-kva.de/Stra%C3%9Fe", "http://B\xC3\xBC" "cher.DE/Stra\xC3\x9F" "e")},
        ModernCase{"www.b\xC3\xBC" "cher.de", A("https://www.xn--bcher-kva.de", "www.b\xC3\xBC" "cher.de")},
        ModernCase{"joe@b\xC3\xBC" "cher.de", A("mailto:joe@xn--bcher-kva.de", "joe@b\xC3\xBC" "cher.de")},
        ModernCase{"http://\xE4\xBE\x8B\xE3\x81\x88.jp", A("http://xn--r8jz45g.jp", "http://\xE4\xBE\x8B\xE3\x81\x88.jp")},
        // Symbol and emoji labels take the compatibility mapping browsers use (twitter-text and
        // linkify-it link them; GFM too, as it takes any character of a name).
        ModernCase{"http://\xE2\x9C\xAA" "df.ws/123", A("http://xn--df-oiy.ws/123", "http://\xE2\x9C\xAA" "df.ws/123")},
        ModernCase{"http://\xE2\x98\x83.net", A("http://xn--n3h.net", "http://\xE2\x98\x83.net")},
        ModernCase{"http://\xF0\x9F\x91\x8D.ws", A("http://xn--yp8h.ws", "http://\xF0\x9F\x91\x8D.ws")},
        ModernCase{"http://fa\xC3\x9F.de", A("http://xn--fa-hia.de", "http://fa\xC3\x9F.de")},  // sharp s kept
        ModernCase{"\xF0\x9F\x91\x89http://x.org", "\xF0\x9F\x91\x89" + A("http://x.org")},
        ModernCase{"http://\xF0\xA0\x80\x80.cn", A("http://xn--j50i.cn", "http://\xF0\xA0\x80\x80.cn")}));

INSTANTIATE_TEST_SUITE_P(
    NotLinks, ModernLinksTest,
    testing::Values(ModernCase{"http://", "http://"}, ModernCase{"http://.x", "http://.x"},
                    ModernCase{"http://-x", "http://-x"}, ModernCase{"http://#", "http://#"},
                    ModernCase{"http://x..org", "http://x..org"},
                    ModernCase{"http://123", "http://123"},
                    ModernCase{"http://_x.org", "http://_x.org"}, ModernCase{"http://x_.y.org", "http://x_.y.org"},
                    ModernCase{"http://a._b.c.org/", "http://a._b.c.org/"},
                    ModernCase{"http://999.1.1.1", "http://999.1.1.1"}, ModernCase{"http://1.2.3", "http://1.2.3"},
                    ModernCase{"http://x.org:99999", "http://x.org:99999"},
                    ModernCase{"http://example.com_", "http://example.com_"},  // as GFM
                    ModernCase{"hppt://example.com", "hppt://example.com"},
                    ModernCase{"javascript:alert(1)", "javascript:alert(1)"},
                    ModernCase{"javascript://x.org/%0Aalert(1)", "javascript://x.org/%0Aalert(1)"},
                    ModernCase{"data:text/html,x", "data:text/html,x"},
                    ModernCase{"file:///etc/passwd", "file:///etc/passwd"},
                    ModernCase{"www.", "www."}, ModernCase{"mailto:x", "mailto:x"}, ModernCase{"@x.org", "@x.org"}));

// A URL with user information is linked whole, as GFM, linkify-it and Django's
// urlize do (twitter-text takes no user information); the anchor's text is the
// whole address, so a reader sees where it goes. No part of a URL's authority
// is ever linked as an e-mail address, even when the URL itself is no link.
INSTANTIATE_TEST_SUITE_P(
    UserInformation, ModernLinksTest,
    testing::Values(
        ModernCase{"http://user@x.org", A("http://user@x.org")},
        ModernCase{"http://user:pass@example.com:8080", A("http://user:pass@example.com:8080")},
        ModernCase{"https://u:p%40ss@x.org:8080/a?b=1.", A("https://u:p%40ss@x.org:8080/a?b=1") + "."},
        ModernCase{"ftp://anonymous:me&you@ftp.x.org/pub",
                   A("ftp://anonymous:me&amp;you@ftp.x.org/pub", "ftp://anonymous:me&amp;you@ftp.x.org/pub")},
        ModernCase{"(http://www.bank.example@evil.example/)", "(" + A("http://www.bank.example@evil.example/") + ")"},
        ModernCase{"http://joe@b\xC3\xBC" "cher.de", A("http://joe@xn--bcher-kva.de", "http://joe@b\xC3\xBC" "cher.de")},
        ModernCase{"http://a@b@x.org", "http://a@b@x.org"},
        ModernCase{"http://@x.org", "http://@x.org"},
        ModernCase{"http://user:pass@bad_", "http://user:pass@bad_"},
        ModernCase{"http://user:pass@x.org:99999", "http://user:pass@x.org:99999"},
        ModernCase{"hppt://user:pass@x.org", "hppt://user:pass@x.org"},
        ModernCase{"svn+ssh://me:pw@x.org/repo", "svn+ssh://me:pw@x.org/repo"},
        ModernCase{"http://user:pass@x.org/me@y.org", A("http://user:pass@x.org/me@y.org")}));

// Decisions about hosts where the linkifiers part ways.
INSTANTIATE_TEST_SUITE_P(
    HostDecisions, ModernLinksTest,
    testing::Values(
        // One label after a scheme is a host, as on a local network: GFM, linkify-it and urlize
        // link it; twitter-text and bleach want a known top-level domain.
        ModernCase{"http://intranet", A("http://intranet")},
        ModernCase{"http://wiki:8080/Start", A("http://wiki:8080/Start")},
        ModernCase{"http://x", A("http://x")},
        ModernCase{"HTTP://LOCALHOST/", A("HTTP://LOCALHOST/")},
        // A top-level label holds no hyphen, so the name ends before one and the rest is text,
        // as twitter-text does; GFM and linkify-it link the run-on name whole.
        ModernCase{"http://domain.com-that-you-should-have-put-a-space-after",
                   A("http://domain.com") + "-that-you-should-have-put-a-space-after"},
        ModernCase{"www.x.org-based", A("https://www.x.org", "www.x.org") + "-based"},
        ModernCase{"http://x.xn--p1ai/", A("http://x.xn--p1ai/")},
        ModernCase{"joe@x.org-based", "joe@x.org-based"},
        // A URL glued after an address-like word starts at its scheme (linkify-it and
        // twitter-text); nothing else starts after "@".
        ModernCase{"test.example@http://vk.com", "test.example@" + A("http://vk.com")},
        ModernCase{"joe@www.x.org", A("mailto:joe@www.x.org", "joe@www.x.org")},
        ModernCase{"a..b@www.x.org", "a..b@www.x.org"}));

// Paths: en and em dashes and zero-width joiners inside a word of a path, "|"
// inside a query, and quotes that pair as brackets do (linkify-it; GFM stops at
// none of them, twitter-text keeps the dashes).
INSTANTIATE_TEST_SUITE_P(
    Paths, ModernLinksTest,
    testing::Values(
        ModernCase{"https://en.wikipedia.org/wiki/Hatfield\xE2\x80\x93McCoy_feud",
                   A("https://en.wikipedia.org/wiki/Hatfield%E2%80%93McCoy_feud",
                     "https://en.wikipedia.org/wiki/Hatfield\xE2\x80\x93McCoy_feud")},
        ModernCase{"http://x.org/a\xE2\x80\x94" "b\xE2\x80\x94", A("http://x.org/a%E2%80%94b", "http://x.org/a\xE2\x80\x94" "b") +
                                                         "\xE2\x80\x94"},
        ModernCase{"http://x.org/\xD9\x85\xE2\x80\x8C\xD9\x86",
                   A("http://x.org/%D9%85%E2%80%8C%D9%86", "http://x.org/\xD9\x85\xE2\x80\x8C\xD9\x86")},
        ModernCase{"http://x.org/?q=a|b", A("http://x.org/?q=a%7Cb", "http://x.org/?q=a|b")},
        ModernCase{"http://x.org/?q=a|", A("http://x.org/?q=a") + "|"},
        ModernCase{"http://x.org/a|b", A("http://x.org/a") + "|b"},
        ModernCase{"http://x.org/blah_\"doublequoted\"", A("http://x.org/blah_%22doublequoted%22",
                                                          "http://x.org/blah_&quot;doublequoted&quot;")},
        ModernCase{"http://x.org/blah_'singlequoted'", A("http://x.org/blah_'singlequoted'")},
        ModernCase{"http://x.org/blah_'singlequoted'.", A("http://x.org/blah_'singlequoted'") + "."},
        ModernCase{"'http://x.org/it's'", "'" + A("http://x.org/it's") + "'"},
        ModernCase{"http://x.org/a_\"b", A("http://x.org/a_") + "&quot;b"},
        ModernCase{"\"http://x.org/a\",\"http://y.org\"", "&quot;" + A("http://x.org/a") + "&quot;,&quot;" + A("http://y.org") + "&quot;"}));

// E-mail addresses as the standard writes them.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ModernLinksTest,
    testing::Values(
        ModernCase{"\"james\"@example.com", A("mailto:%22james%22@example.com", "&quot;james&quot;@example.com")},
        ModernCase{"\"a.b@c\"@x.org.", A("mailto:%22a.b@c%22@x.org", "&quot;a.b@c&quot;@x.org") + "."},
        ModernCase{"\"\"@x.org", "&quot;&quot;@x.org"},
        ModernCase{"\"a\\b\"@x.org", "&quot;a\\b&quot;@x.org"},
        ModernCase{"joe%list@x.org", A("mailto:joe%25list@x.org", "joe%list@x.org")},
        ModernCase{"who?@x.org", A("mailto:who%3F@x.org", "who?@x.org")},
        ModernCase{"joe@x.org.", A("mailto:joe@x.org", "joe@x.org") + "."},
        ModernCase{"(joe@x.org).", "(" + A("mailto:joe@x.org", "joe@x.org") + ")."},
        ModernCase{"mailto:joe@x.org.", A("mailto:joe@x.org") + "."},
        // "mailto:" is linked once, also written after another address in the same word.
        ModernCase{"mailto:mailto:joe@x.org", "mailto:" + A("mailto:joe@x.org")},
        ModernCase{"joe@x.org<mailto:joe@x.org>", A("mailto:joe@x.org", "joe@x.org") + "&lt;" +
                                                     A("mailto:joe@x.org") + "&gt;"},
        ModernCase{"<joe@x.org>,<ann@y.org>", "&lt;" + A("mailto:joe@x.org", "joe@x.org") + "&gt;,&lt;" +
                                                 A("mailto:ann@y.org", "ann@y.org") + "&gt;"},
        ModernCase{"joe@x.org,ann@y.org", A("mailto:joe@x.org", "joe@x.org") + ",ann@y.org"}));

struct AnchorCase {
  bool newTab;
  bool nofollow;
  std::string attributes;
};

class ModernAnchorTest : public testing::TestWithParam<AnchorCase> {};

TEST_P(ModernAnchorTest, CarriesOneRelAttribute) {
  LinkOptions options = Modern();
  options.newTab = GetParam().newTab;
  options.nofollow = GetParam().nofollow;
  std::string word = "(http://x.org).";
  MakeLinks(word, options);
  EXPECT_EQ(word, "(<a href=\"http://x.org\"" + GetParam().attributes + ">http://x.org</a>).");
}

INSTANTIATE_TEST_SUITE_P(Table, ModernAnchorTest,
                         testing::Values(AnchorCase{false, false, ""},
                                         AnchorCase{true, false, " target=\"_blank\" rel=\"noopener noreferrer\""},
                                         AnchorCase{false, true, " rel=\"nofollow ugc\""},
                                         AnchorCase{true, true,
                                                    " target=\"_blank\" rel=\"noopener noreferrer nofollow ugc\""}));

}  // namespace
}  // namespace scrivane
