#include "config_record_types.h"

#include <gtest/gtest.h>

// The words the user reads for a record type: the page's numbering (CAN-0 is CAN channel 0) and, for a number
// that names no record, the number itself.
TEST(ConfigRecordTypes, Names)
{
    struct Case {
        int type;
        const char* name;
    };
    const Case cases[] = {
        {2, "configuration request"},
        {3, "whole configuration"},
        {4, "GPS configuration"},
        {5, "AGM configuration"},
        {20, "CAN channel 0 configuration"},
        {22, "CAN channel 2 configuration"},
        {31, "CAN channel 11 configuration"},
        {40, "log trigger configuration"},
        {41, "event name and auxiliary supply configuration"},
        {50, "RS485 port 0 configuration"},
        {59, "RS485 port 9 configuration"},
        {70, "EtherCAT 0 configuration"},
        {77, "EtherCAT 7 configuration"},
        {80, "Ethernet configuration"},
        {100, "firmware image"},
        {6, "record of type 6"},
        {78, "record of type 78"},
        {-1, "record of type -1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cfgrecord::recordName(c.type).toStdString(), c.name) << c.type;
}
