// Whole A2L files from any bytes through the import job: parse, the one-module checks and the extraction into a
// module record, for a CAN and for an Ethernet interface. The first byte chooses the interface.
#include "a2l_fuzz_import.h"

VKD_FUZZ_SEEDS(a2l_import)
{
    return {{"ccp", "\x01" + vkdfuzz::fixture("a2l/import/ccp.a2l")},
            {"xcp_can_dynamic", "\x01" + vkdfuzz::fixture("a2l/import/xcp_can_dynamic.a2l")},
            {"xcp_can_static", "\x01" + vkdfuzz::fixture("a2l/import/xcp_can_static.a2l")},
            {"xcp_udp", QByteArray(1, '\0') + vkdfuzz::fixture("a2l/import/xcp_udp.a2l")},
            {"xcp_tcp", QByteArray(1, '\0') + vkdfuzz::fixture("a2l/import/xcp_tcp.a2l")},
            // What the standard allows beyond the first dialect: interface data of its own, newer measurements,
            // names, comments, numbers and range tables.
            {"xcp_extended", "\x01" + vkdfuzz::fixture("a2l/standard/xcp_extended.a2l")},
            {"ccp_extended", "\x01" + vkdfuzz::fixture("a2l/standard/ccp_extended.a2l")},
            {"measurement_17", "\x01" + vkdfuzz::fixture("a2l/standard/measurement_17.a2l")},
            {"names", "\x01" + vkdfuzz::fixture("a2l/standard/names.a2l")},
            {"comments", "\x01" + vkdfuzz::fixture("a2l/standard/comments.a2l")},
            {"vtab_range", "\x01" + vkdfuzz::fixture("a2l/standard/vtab_range.a2l")},
            {"duplicate_names", "\x01" + vkdfuzz::fixture("a2l/standard/duplicate_names.a2l")}};
}

VKD_FUZZ_TARGET(a2l_import)
{
    vkdfuzz::quietMessages();
    vkdfuzz::Input input(data, size);
    const int kind = a2lfuzz::interfaceKind(input);
    StreamingClass_A2L_Module module;
    a2lfuzz::importA2l(kind, input.rest(), module);
    return 0;
}
