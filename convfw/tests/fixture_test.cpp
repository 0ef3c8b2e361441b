// The fixture writer against byte strings written by hand from the file layouts.
#include "fwfixture.h"

using namespace FwFixture;

TEST(FwFixtureWriter, ContactSlotsAndBodiesAreTheLayoutsBytes) {
  ScratchDir dir;
  Business b{"B1", "Ace", "", {}};
  b.a.phones = {{2, "55", ""}};
  writeContacts(dir.path(), {{0, 2, body(b)}, {1, 1, {}}});
  const Bytes body = {'B', '1', 0, 'A', 'c', 'e', 0, 0,       // id, name, description
                      0, 1,                                   // no addresses, default 1
                      1, 1, 2, '5', '5', 0, 0,                // one phone: type 2, "55", no note
                      0, 0, 0};                               // no codes, files, actions
  EXPECT_EQ(readFile(dir.file("contact.dbv")), (Bytes{1, 0, 0, 0} + body));
  EXPECT_EQ(readFile(dir.file("contact.db")),
            (Bytes{1, 0, 0, 0,                                 // header
                   0, 2, 4, 0, 0, 0, 20, 0, 0, 0,              // business, body at 4, 20 bytes
                   1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));            // deleted, empty body
}

TEST(FwFixtureWriter, FixedSlotsAreZeroFilled) {
  ScratchDir dir;
  writeFixed(dir.file("code.db"), 103, {named(4, "Ab", "c")});
  Bytes slot = {4, 'A', 'b', 0, 'c', 0};
  slot.resize(103, 0);
  EXPECT_EQ(readFile(dir.file("code.db")), (Bytes{1, 0, 0, 0} + slot));
  writeFixed(dir.file("link.db"), 116, {link(0, 3, -1, "x", "")});
  Bytes l = {0, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 'x', 0, 0};
  l.resize(116, 0);
  EXPECT_EQ(readFile(dir.file("link.db")), (Bytes{1, 0, 0, 0} + l));
}

TEST(FwFixtureWriter, ActionElementsAreTheirFieldsInOrder) {
  Arrays a;
  a.actions = {{1, 0x0203, 4, 0x0506, 0x0708, "u", "s", ""}};
  Bytes bytes = arrays(a);
  EXPECT_EQ(Bytes(bytes.end() - 14, bytes.end()), (Bytes{1, 1, 3, 2, 4, 6, 5, 8, 7, 'u', 0, 's', 0, 0}));
}
