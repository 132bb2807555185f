#include "kit/core/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace DuiLib {
namespace {

// A compact picture of a tree: name{attr=value,...}(children...).
std::wstring Dump(const XmlElement& e) {
  // Works depth first and puts no separator between siblings, so <h><l/><b/></h> gives h(lb).
  // One-letter element names keep the expected strings unambiguous.
  std::wstring out = e.name;
  if (!e.attributes.empty()) {
    out += L'{';
    for (size_t i = 0; i < e.attributes.size(); ++i) {
      if (i) out += L',';
      out += e.attributes[i].name + L'=' + e.attributes[i].value;
    }
    out += L'}';
  }
  if (!e.children.empty()) {
    out += L'(';
    for (const XmlElement& c : e.children) out += Dump(c);
    out += L')';
  }
  return out;
}

struct ValidCase {
  const char* what;
  std::string xml;
  std::wstring tree;
};

class XmlValid : public testing::TestWithParam<ValidCase> {};

TEST_P(XmlValid, ReadsTree) {
  CMarkup markup;
  // An assertion rather than an expectation, because the dump below means nothing after a failed
  // load.
  ASSERT_TRUE(markup.Load(GetParam().xml.data(), GetParam().xml.size()))
      << GetParam().what << ": " << std::string(markup.GetLastErrorMessage().begin(),
                                                markup.GetLastErrorMessage().end());
  EXPECT_TRUE(markup.IsValid());
  EXPECT_EQ(Dump(markup.Root()), GetParam().tree) << GetParam().what;
}

// In the case "<!-- off -><b/>-->" the comment is over at "->", so b becomes a real element and
// the leftover "-->" is ignored as text. Of several top-level elements only the first shows up in
// the dump.
INSTANTIATE_TEST_SUITE_P(
    Rules, XmlValid,
    testing::Values(
        ValidCase{"empty element", "<a/>", L"a"},
        ValidCase{"blank before />", "<a />", L"a"},
        ValidCase{"byte-order mark", "\xEF\xBB\xBF<a/>", L"a"},
        ValidCase{"declaration skipped, encoding not read",
                  "<?xml version=\"1.0\" encoding=\"gbk\"?>\r\n<a/>", L"a"},
        ValidCase{"comment holding elements builds none",
                  "<a><!-- <b x=\"1\"/> <c></c> --><d/></a>", L"a(d)"},
        ValidCase{"comment ends at its first ->", "<a><!-- off -><b/>--></a>", L"a(b)"},
        ValidCase{"comment before the root", "<!-- x --><a/>", L"a"},
        ValidCase{"single quotes inside a value are ordinary",
                  "<a v=\"file='x.png' dest='1,2,3,4'\"/>", L"a{v=file='x.png' dest='1,2,3,4'}"},
        ValidCase{"blanks around =", "<a v \t=\r\n \"1\"/>", L"a{v=1}"},
        ValidCase{"blanks before > of an end tag", "<a><b></b \r\n\t></a >", L"a(b)"},
        ValidCase{"text between elements ignored", "<a>hello<b/>world &amp; more</a>", L"a(b)"},
        ValidCase{"names of letters, digits, _ and :", "<a_1:B x:y_2=\"v\" Z9=\"w\"/>",
                  L"a_1:B{x:y_2=v,Z9=w}"},
        ValidCase{"every char <= U+0020 is whitespace", "<a\x01x=\"1\"\x1f/>", L"a{x=1}"},
        ValidCase{"'>' and '<' inside a value", "<a v=\"<b>\"/>", L"a{v=<b>}"},
        ValidCase{"the first element is the root", "<a/><b><c/></b>", L"a"},
        ValidCase{"nested elements in order", "<w><h><l/><b/></h><v/></w>", L"w(h(lb)v)"},
        ValidCase{"duplicate attributes kept in order", "<a x=\"1\" x=\"2\"/>", L"a{x=1,x=2}"},
        ValidCase{"attributes without a blank between", "<a x=\"1\"y=\"2\"/>", L"a{x=1,y=2}"},
        ValidCase{"empty value", "<a x=\"\"/>", L"a{x=}"},
        ValidCase{"text before the root", "junk <a/>", L"a"}));

struct ErrorCase {
  const char* what;
  std::string xml;
};

class XmlError : public testing::TestWithParam<ErrorCase> {};

// A failure must be visible in every way a caller might look: the return value, IsValid, the
// message and an empty root name. No partly built tree may remain.
TEST_P(XmlError, WholeFileUnusable) {
  CMarkup markup;
  EXPECT_FALSE(markup.Load(GetParam().xml.data(), GetParam().xml.size())) << GetParam().what;
  EXPECT_FALSE(markup.IsValid());
  EXPECT_FALSE(markup.GetLastErrorMessage().empty());
  EXPECT_TRUE(markup.Root().name.empty());
}

// The input "<a/><b x=1/>" fails although its root is complete, so parsing has to run to the end
// of the input even though only the first element is kept.
INSTANTIATE_TEST_SUITE_P(
    Rules, XmlError,
    testing::Values(
        ErrorCase{"empty input", ""}, ErrorCase{"only a byte-order mark", "\xEF\xBB\xBF"},
        ErrorCase{"only text", "hello"}, ErrorCase{"only a comment", "<!-- <a/> -->"},
        ErrorCase{"single quotes do not delimit", "<a v='1'/>"},
        ErrorCase{"attribute without =", "<a v \"1\"/>"},
        ErrorCase{"attribute without value", "<a v/>"},
        ErrorCase{"unquoted value", "<a v=1/>"},
        ErrorCase{"mismatched end tag", "<a></b>"},
        ErrorCase{"names are case-sensitive", "<a></A>"},
        ErrorCase{"blank inside an end tag name", "<a></ a>"},
        ErrorCase{"truncated after start tag", "<a>"},
        ErrorCase{"truncated in start tag", "<a x=\"1\""},
        ErrorCase{"truncated in name", "<a"},
        ErrorCase{"truncated in value", "<a v=\"1"},
        ErrorCase{"truncated before end tag", "<a><b/>"},
        ErrorCase{"truncated in end tag", "<a></a"},
        ErrorCase{"lone <", "<"},
        ErrorCase{"unterminated comment", "<a><!-- x</a>"},
        ErrorCase{"unterminated declaration", "<?xml <a/>"},
        ErrorCase{"end tag first", "</a>"},
        ErrorCase{"blank after <", "< a/>"},
        ErrorCase{"blank inside />", "<a/ >"},
        ErrorCase{"error in a later top-level element", "<a/><b x=1/>"},
        ErrorCase{"error deep inside", "<a><b><c v=\"1\" w></c></b></a>"},
        ErrorCase{"bad attribute name", "<a 'x'=\"1\"/>"}));

CMarkup LoadOk(const std::string& xml) {
  CMarkup markup;
  // ASSERT_TRUE would not compile here, since it returns without a value and this function returns
  // a markup.
  EXPECT_TRUE(markup.Load(xml.data(), xml.size())) << xml;
  return markup;
}

// Standard XML turns line breaks and tabs in attribute values into spaces; here they must survive
// unchanged, including the blanks at the end.
TEST(Xml, ValuesKeepLineBreaksTabsAndBlanks) {
  CMarkup m = LoadOk("<a v=\"line 1\r\n\tline 2  \r\n\r\n   end \"/>");
  EXPECT_EQ(*m.Root().Attribute(L"v"), L"line 1\r\n\tline 2  \r\n\r\n   end ");
}

TEST(Xml, FiveEntitiesDecodedOtherAmpersandsKept) {
  struct {
    std::string raw;
    std::wstring value;
  } cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;", L"&<>\"'"},
      {"a=&quot;1&quot; b=&quot;2&quot;", L"a=\"1\" b=\"2\""},
      {"&#20013;&#x4E2D;", L"&#20013;&#x4E2D;"},
      {"& &AMP; &amp &unknown; &", L"& &AMP; &amp &unknown; &"},
      {"&amp;amp;", L"&amp;"},
      // Entities beside multi-byte characters, whole or cut short by the '&'.
      {"\xE6\xBE\x9C&lt;\xE5\xB2\xAB&", L"\u6f9c<\u5cab&"},
      {"\xE6\xBE&amp;\xC3", L"\uFFFD\uFFFD&\uFFFD"},
  };
  for (const auto& c : cases) {
    CMarkup m = LoadOk("<a v=\"" + c.raw + "\"/>");
    EXPECT_EQ(*m.Root().Attribute(L"v"), c.value) << c.raw;
  }
}

TEST(Xml, Utf8DecodedToWideCharacters) {
  // The first value is four sequences of three bytes each, the second a single sequence of four
  // bytes.
  CMarkup m = LoadOk("<a text=\"\xE9\x80\x80\xE5\x87\xBA\xE5\xAE\x89\xE8\xA3\x85\" e=\"\xF0\x9F\x98\x80\"/>");
  EXPECT_EQ(*m.Root().Attribute(L"text"), L"退出安装");
  EXPECT_EQ(*m.Root().Attribute(L"e"), L"\U0001F600");  // a surrogate pair where wchar_t is 16-bit
}

TEST(Xml, MalformedUtf8BecomesReplacementCharacters) {
  // Each bad byte gives one replacement character: FF cannot start a sequence, C3 is cut short by
  // y, which is kept, and E9 80 lacks its third byte and so gives two.
  CMarkup m = LoadOk("<a v=\"x\xFF\xC3y\xE9\x80\"/>");
  EXPECT_EQ(*m.Root().Attribute(L"v"), L"x\uFFFD\uFFFDy\uFFFD\uFFFD");
}

TEST(Xml, OnlyFirst64AttributesKept) {
  std::string xml = "<a";
  // Builds n0 to n64, one attribute more than is kept. The extra one is dropped without failing
  // the load.
  for (int i = 0; i < 65; ++i) xml += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  xml += "/>";
  CMarkup m = LoadOk(xml);
  ASSERT_EQ(m.Root().attributes.size(), 64u);
  EXPECT_EQ(*m.Root().Attribute(L"n63"), L"63");
  EXPECT_EQ(m.Root().Attribute(L"n64"), nullptr);
}

TEST(Xml, AttributesBeyond64AreStillChecked) {
  std::string xml = "<a";
  for (int i = 0; i < 64; ++i) xml += " n" + std::to_string(i) + "=\"1\"";
  // The 65th attribute has no value. It would not be stored, yet it must still fail the load.
  xml += " bad/>";
  CMarkup m;
  EXPECT_FALSE(m.Load(xml.data(), xml.size()));
}

TEST(Xml, AttributeLookupFindsTheFirst) {
  CMarkup m = LoadOk("<a x=\"1\" x=\"2\"/>");
  EXPECT_EQ(*m.Root().Attribute(L"x"), L"1");
  // Lookup is case-sensitive, and a missing name gives a null pointer rather than an empty string.
  EXPECT_EQ(m.Root().Attribute(L"X"), nullptr);
}

TEST(Xml, NestingDeeperThanTheLimitIsAnError) {
  // For a depth of 2 this gives "<a><a></a></a>". The limit is inclusive: kMaxXmlDepth levels load
  // and one more fails.
  auto nested = [](int depth) {
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<a>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml;
  };
  CMarkup m;
  std::string ok = nested(kMaxXmlDepth), deep = nested(kMaxXmlDepth + 1);
  EXPECT_TRUE(m.Load(ok.data(), ok.size()));
  EXPECT_FALSE(m.Load(deep.data(), deep.size()));
}

// One object goes through success, failure and success again, so each Load must reset both the
// tree and the message of the one before.
TEST(Xml, FailedLoadForgetsThePreviousDocument) {
  CMarkup m;
  ASSERT_TRUE(m.Load("<a/>", 4));
  EXPECT_FALSE(m.Load("<a>", 3));
  EXPECT_TRUE(m.Root().name.empty());
  EXPECT_TRUE(m.Load("<b/>", 4));
  EXPECT_TRUE(m.GetLastErrorMessage().empty());
  EXPECT_EQ(m.Root().name, L"b");
}

TEST(Xml, ErrorMessageNamesTheLine) {
  CMarkup m;
  const std::string xml = "<a>\n<b>\n</c>";
  EXPECT_FALSE(m.Load(xml.data(), xml.size()));
  EXPECT_EQ(m.GetLastErrorMessage().rfind(L"line 3:", 0), 0u) << std::string(
      m.GetLastErrorMessage().begin(), m.GetLastErrorMessage().end());
}

TEST(Xml, NullBufferIsEmptyInput) {
  CMarkup m;
  EXPECT_FALSE(m.Load(nullptr, 0));
}

TEST(Xml, BuffersNeedNoTerminator) {
  // The element takes exactly 10 bytes. A length of 8 stops right after the closing quote, before
  // "/>", so that load succeeds only if the parser reads past the length it was given.
  const std::string xml = "<a v=\"1\"/>trailing";
  CMarkup m;
  EXPECT_FALSE(m.Load(xml.data(), 8));  // cut inside the value
  EXPECT_TRUE(m.Load(xml.data(), 10));
}

TEST(Xml, LargeValueAndManyElements) {
  std::string xml = "<Window>";
  // One value of 19456 characters sits among 199 short ones, so a fixed-size buffer for values or
  // children would show up as a wrong size or count.
  const std::string big(19 * 1024, 'x');
  for (int i = 0; i < 200; ++i) {
    xml += "<Label name=\"l" + std::to_string(i) + "\" text=\"" + (i == 100 ? big : "t") + "\"/>";
  }
  xml += "</Window>";
  CMarkup m = LoadOk(xml);
  ASSERT_EQ(m.Root().children.size(), 200u);
  EXPECT_EQ(m.Root().children[100].Attribute(L"text")->size(), big.size());
}

}  // namespace
}  // namespace DuiLib
