// What a copy of a worksheet (Worksheets.Add) carries of its annotations: the
// comments and hyperlinks, element by element, but no pictures.
#include <gtest/gtest.h>

#include <fstream>

#include "kelda/control/control.h"
#include "kelda/platform/automation/bstr.h"
#include "tests/support/dispatch.h"
#include "tests/support/paths.h"

namespace kelda::test {
namespace {

TEST(WorksheetCopy, CarriesCommentsAndHyperlinksButNoPictures) {
  auto ctl = make<CKeldaCtrl>();
  auto sheets = invoke(ctl.get(), u"Worksheets").object();
  ASSERT_EQ(invoke(sheets.get(), u"Add", {O(create(u"Kelda.Worksheet").get())}).asInt(), 0);
  // Fetched back from the collection, so that the comment, link and picture below go onto the
  // sheet that is copied later.
  auto original = invoke(sheets.get(), u"Item", {I(0)}).object();

  auto comment = create(u"Kelda.Comment");
  put(comment.get(), u"Text", S(u"first"));
  put(comment.get(), u"Row", I(3));
  auto comments = invoke(original.get(), u"Comments").object();
  invoke(comments.get(), u"Add", {O(comment.get())});
  // Set through the C++ API on the stored comment, not on the host's object. A value of 9 lets the
  // later comparison show that the id is copied too.
  ctl->Worksheets()->at(0)->comments().at(0)->setObjectId(9);

  auto link = create(u"Kelda.Hyperlink.NEW");
  put(link.get(), u"Type", I(1));
  put(link.get(), u"Address", S(u"http://example.org/"));
  put(link.get(), u"ScreenTip", S(u"tip"));
  auto links = invoke(original.get(), u"Hyperlinks").object();
  invoke(links.get(), u"Add", {O(link.get())});

  auto picture = scratchDir("worksheet_copy") / "p.jpg";
  std::ofstream(picture, std::ios::binary) << "\xFF\xD8\xFF";
  ASSERT_EQ(invoke(original.get(), u"AddImage",
                   {S(fromUtf8(picture.string())), I(0), I(0), I(1), I(1), I(0), I(0), I(0), I(0)})
                .asInt(),
            0);

  // Adding a sheet that the collection already holds does not find it again: it appends a copy at
  // position 1.
  ASSERT_EQ(invoke(sheets.get(), u"Add", {O(original.get())}).asInt(), 1);
  CWorksheet& copy = *ctl->Worksheets()->at(1);
  CWorksheet& source = *ctl->Worksheets()->at(0);
  ASSERT_EQ(copy.comments().size(), 1u);
  ASSERT_EQ(copy.hyperlinks().size(), 1u);
  // Compares the two comments by value; the pointers are compared separately below.
  EXPECT_TRUE(*copy.comments().at(0) == *source.comments().at(0));  // object id included
  EXPECT_EQ(copy.comments().at(0)->objectId(), 9);
  EXPECT_TRUE(*copy.hyperlinks().at(0) == *source.hyperlinks().at(0));
  EXPECT_TRUE(copy.pictures().empty());
  EXPECT_EQ(source.pictures().size(), 1u);
  // The copy has no pictures, so it must not take a reference to the image either.
  EXPECT_EQ(ctl->Worksheets()->images().entries()[0].referenceCount(), 1u);

  // The copies are elements of their own.
  EXPECT_NE(copy.comments().at(0), source.comments().at(0));
  // A write to the copied link must leave the source as it was, which equal values alone would not
  // prove.
  copy.hyperlinks().at(0)->SetAddress(u"http://changed/");
  EXPECT_EQ(source.hyperlinks().at(0)->Address(), u"http://example.org/");
}

}  // namespace
}  // namespace kelda::test
