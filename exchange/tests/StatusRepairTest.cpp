/*
 * Imports a parent waiting in status 5 together with an answer, sets the parent back to 5 and runs
 * the repair over the whole store. A second parent without an answer serves as the control and
 * must stay at 5.
 */
#include "StoreFixture.h"

using namespace Qt::StringLiterals;

namespace {
struct RepairCase
{
    int parentType;
    int childType;
    int expected;
};
} // namespace

class StatusRepair : public StoreTest, public ::testing::WithParamInterface<RepairCase>
{
};

TEST_P(StatusRepair, WaitingDocumentWithStoredAnswerIsRepaired)
{
    const RepairCase c = GetParam();
    TDocument parent = doc(c.parentType);
    parent.ID_STATUS = 5;
    import(parent);
    TDocument child = answer(parent, c.childType);
    import(child);
    // An older version stored the answer without moving its parent.
    ASSERT_TRUE(store.DB_DocumentSetStatus(parent.FILEGUID, 5, error, {}));
    TDocument other = doc(c.parentType);
    other.ID_STATUS = 5;
    import(other);

    // Starts at -1 so that a count left unset cannot pass for 0. For {161, 162, 3} the parent
    // moves from 5 to 3 and the count is 1.
    int changed = -1;
    ASSERT_TRUE(store.DB_RestoreDocsStatus(&changed));
    EXPECT_EQ(column(u"ID_STATUS"_s, parent.FILEGUID).toInt(), c.expected);
    EXPECT_EQ(changed, c.expected == 5 ? 0 : 1) << "the repair counts what it changed";
    EXPECT_EQ(column(u"ID_STATUS"_s, other.FILEGUID).toInt(), 5) << "a document without answer keeps waiting";
}

INSTANTIATE_TEST_SUITE_P(Types, StatusRepair,
    ::testing::Values(RepairCase {161, 162, 3}, RepairCase {33, 34, 3}, RepairCase {188, 189, 3},
        RepairCase {21, 70, 4}, RepairCase {50, 70, 4},
        // not in the list of answered types
        RepairCase {21, 22, 5}, RepairCase {50, 51, 5}));
