/*
 * Checks the two tables that turn a byte-order code into an extraction mode. Each is tested for
 * its exact set of keys, so an added, missing or changed row fails here, and for strictly rising
 * keys.
 */
#include "byteorder_tables.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Constant-initialised: usable before main and from any thread without a start-up step.
static_assert(byteOrderToExtractMode.find(0) == EXTRACT_MODE_MOTOROLA);
static_assert(a2lByteOrderToExtractMode.find(7) == EXTRACT_MODE_BYTES_MSB);

TEST(ByteOrderTables, DbcTableHoldsExactlyMotorolaAndIntel)
{
    EXPECT_EQ(byteOrderToExtractMode.find(0), EXTRACT_MODE_MOTOROLA);
    EXPECT_EQ(byteOrderToExtractMode.find(1), EXTRACT_MODE_INTEL);
    EXPECT_EQ(byteOrderToExtractMode.size(), 2u);
    // These keys lie just outside the table or at the ends of int32_t.
    for (int32_t key : {-1, 2, 3, 255, INT32_MIN, INT32_MAX})
        EXPECT_FALSE(byteOrderToExtractMode.contains(key)) << key;
}

TEST(ByteOrderTables, A2lTableGivesEveryByteOrderItsMode)
{
    struct Row {
        int32_t key;
        int32_t mode;
        const char* name;
    };
    const std::vector<Row> expected = {
        {0, 0, "LITTLE_ENDIAN"},
        {1, 1, "BIG_ENDIAN"},
        {2, 0, "MSB_LAST"},
        {3, 1, "MSB_FIRST"},
        {4, 0, "MSB_FIRST_MSW_LAST"},
        {5, 0, "MSB_LAST_MSW_FIRST"},
        {6, 0, "-"},
        {7, 1, "-"},
        {8, 0, "-"},
    };
    // Equal sizes, together with a match for each row below, rule out extra rows.
    ASSERT_EQ(a2lByteOrderToExtractMode.size(), expected.size());
    for (const Row& row : expected) {
        EXPECT_EQ(a2lByteOrderToExtractMode.find(row.key), row.mode) << row.key;
        EXPECT_STREQ(a2lByteOrderToExtractMode.name(row.key), row.name) << row.key;
    }
    for (int32_t key : {-1, 9, 10, 255, INT32_MIN, INT32_MAX})
        EXPECT_FALSE(a2lByteOrderToExtractMode.contains(key)) << key;
}

TEST(ByteOrderTables, ExtractionNamesReferToTheSameTables)
{
    // Addresses are compared, not contents: both names must be one object, so they cannot drift
    // apart.
    EXPECT_EQ(&dbcByteOrderModes, &byteOrderToExtractMode);
    EXPECT_EQ(&a2lByteOrderModes, &a2lByteOrderToExtractMode);
}

TEST(ByteOrderTables, RowsAreOrderedByKey)
{
    int32_t last = INT32_MIN;
    for (const ByteOrderModeEntry& e : a2lByteOrderToExtractMode) {
        // Strictly greater, so a duplicate key fails as well.
        EXPECT_GT(e.byteOrder, last);
        last = e.byteOrder;
    }
    // Reset, because last still holds 8 from the first table and key 0 would fail.
    last = INT32_MIN;
    for (const ByteOrderModeEntry& e : byteOrderToExtractMode) {
        EXPECT_GT(e.byteOrder, last);
        last = e.byteOrder;
    }
}

} // namespace
