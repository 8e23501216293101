// The JSON writer: the commas it places through nesting, the escapes of
// strings (UTF-16 and UTF-8 in, UTF-8 out), members written apart and put
// into a line, and that what it writes reads back as the same values.
#include "base/json_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json_reader.h"

namespace {

TEST(JsonWriter, PlacesCommasThroughNesting) {
  CJsonWriter w;
  w.BeginObject();
  w.Key("size").BeginArray().Int(1920).Int(-1080).EndArray();
  w.Key("empty").BeginArray().EndArray();
  w.Key("none").BeginObject().EndObject();
  w.Key("list").BeginArray().BeginObject().Key("a").Null().EndObject().BeginObject().EndObject().Bool(false).EndArray();
  w.Key("rect").Rect(1, 2, 3, 4);
  w.Key("last").Bool(true);
  w.EndObject();
  EXPECT_EQ(w.Text(),
            "{\"size\":[1920,-1080],\"empty\":[],\"none\":{},\"list\":[{\"a\":null},{},false],"
            "\"rect\":[1,2,3,4],\"last\":true}");
}

TEST(JsonWriter, EscapesStrings) {
  struct Case {
    std::u16string text;
    std::string json;
  };
  const Case cases[] = {
      {u"", "\"\""},
      {u"Home", "\"Home\""},
      {u"a\"b\\c", "\"a\\\"b\\\\c\""},
      {u"line\nnext\r\ttab", "\"line\\nnext\\r\\ttab\""},
      {std::u16string(u"\x01\x1f\x7f/", 4), "\"\\u0001\\u001f\x7f/\""},
      {std::u16string(1, u'\0'), "\"\\u0000\""},
      {u"\u00e9\u4e2d\U0001F3B5", "\"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\xB5\""},
  };
  for (const Case& c : cases) {
    CJsonWriter w;
    w.String(c.text);
    EXPECT_EQ(w.Text(), c.json);
    // Read back, it is the same text.
    Json back;
    ASSERT_TRUE(ParseJson(w.Text(), &back)) << c.json;
    CJsonWriter again;
    again.String(back.get<std::string>());
    EXPECT_EQ(again.Text(), c.json);
  }
}

TEST(JsonWriter, MembersWrittenApartJoinALine) {
  CJsonWriter fields;
  fields.Key("song").Int(1234).Key("customer").String("Ann");
  CJsonWriter line;
  line.BeginObject().Key("seq").Int(1).Members(fields).Members(CJsonWriter()).Key("payload").String("00").EndObject();
  EXPECT_EQ(line.Text(), "{\"seq\":1,\"song\":1234,\"customer\":\"Ann\",\"payload\":\"00\"}");

  CJsonWriter only;
  only.BeginObject().Members(fields).EndObject();
  Json back;
  ASSERT_TRUE(ParseJson(only.Text(), &back));
  EXPECT_EQ(back["song"].get<int>(), 1234);
  EXPECT_EQ(*JsonStringMember(back, "customer"), "Ann");
  EXPECT_EQ(JsonStringMember(back, "song"), nullptr);
  EXPECT_EQ(JsonStringMember(back, "missing"), nullptr);
}

TEST(JsonReader, RejectsWhatIsNotOneValue) {
  Json value;
  for (const char* text : {"", "{", "{\"a\":1}x", "[1,]", "\"\xFF\""}) {
    EXPECT_FALSE(ParseJson(text, &value)) << text;
  }
  EXPECT_TRUE(ParseJson(" {\"b\":1,\"a\":2} ", &value));
  EXPECT_EQ(value.begin().key(), "b");  // the text's order
}

}  // namespace
