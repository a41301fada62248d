/*
 * Checks the text the signature disclosure shows a person: byte sizes with a decimal comma, and
 * the lines naming the document, each signed data reference and a document shown in part.
 */
#include <gtest/gtest.h>

#include "ui/disclosure_text.h"

namespace {

TEST(DisclosureText, SizesAsAPersonReadsThem) {
  // Units switch at 1024 and 1048576 bytes. For example, 12595 / 1024 = 12.30 gives "12,3 kB",
  // while 1048575 stays in kB and rounds to "1024,0 kB".
  const std::pair<std::size_t, const char*> sizes[] = {
      {0, "0 B"},           {1023, "1023 B"},           {1024, "1,0 kB"},          {12595, "12,3 kB"},
      {1048575, "1024,0 kB"}, {1048576, "1,0 MB"}, {94371840, "90,0 MB"}, {268435456, "256,0 MB"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(sizeText(bytes), text) << bytes;
}

TEST(DisclosureText, LinesNameTheDocumentAndEveryDataReference) {
  SignatureDisclosure disclosure;
  disclosure.rootElement = "fa:Faktura";
  disclosure.documentBytes = 2560;
  disclosure.dataReferences = {"cały dokument — text/xml", "„#skan” — application/pdf"};
  EXPECT_EQ(documentLine(disclosure), "Dokument: fa:Faktura (2,5 kB)");
  EXPECT_EQ(dataLines(disclosure), "Podpisywane dane:\ncały dokument — text/xml\n„#skan” — application/pdf");
  EXPECT_EQ(shownInPartLine(262144, 94371840), "Pokazano początek dokumentu (256,0 kB z 90,0 MB).");
}

}  // namespace
