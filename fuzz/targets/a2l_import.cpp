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
            {"duplicate_names", "\x01" + vkdfuzz::fixture("a2l/standard/duplicate_names.a2l")},
            // ASAP2 1.7 blocks passed over, numbers with a leading point and in hex, nested vendor blocks, byte
            // orders that disagree on Ethernet, texts through the filter.
            {"instances_17", "\x01" + vkdfuzz::fixture("a2l/standard/instances_17.a2l")},
            {"limits", "\x01" + vkdfuzz::fixture("a2l/standard/limits.a2l")},
            {"xcp_udp_byte_orders", QByteArray(1, '\0') + vkdfuzz::fixture("a2l/standard/xcp_udp_byte_orders.a2l")},
            {"filtered_texts", "\x01" + vkdfuzz::fixture("a2l/standard/filtered_texts.a2l")},
            // What tools write that was once read wrong or left out without a word: CAN FD, fixed DAQ list ids,
            // far events and a second XCP block on both pages; UTF-8 text with names that are keywords
            // elsewhere, FLOAT16_IEEE and range bounds of every form; a block without its end.
            {"xcp_can_fd", "\x01" + vkdfuzz::fixture("a2l/standard/xcp_can_fd.a2l")},
            {"xcp_can_fd_on_ethernet", QByteArray(1, '\0') + vkdfuzz::fixture("a2l/standard/xcp_can_fd.a2l")},
            {"utf8_names", "\x01" + vkdfuzz::fixture("a2l/standard/utf8_names.a2l")},
            {"unclosed_block", "\x01" + vkdfuzz::fixture("a2l/standard/refused_unclosed_block.a2l")},
            // Units by reference and per measurement, rational functions, form feeds, a union, a virtual
            // measurement, CCP data in a measurement, static DAQ lists on fixed events.
            {"tool_shapes", "\x01" + vkdfuzz::fixture("a2l/standard/tool_shapes.a2l")},
            // Refused files: "/include" with nothing after it (it once looped for ever), a NUL byte in a string,
            // a comment that is not closed, CR-only line ends.
            {"include_only", QByteArray("\x01/include")},
            {"include_nul", QByteArray("\0/include\0", 10)},
            {"include_at_the_end", "\x01" + vkdfuzz::fixture("a2l/standard/refused_include_at_the_end.a2l")},
            {"nul_in_string", "\x01" + vkdfuzz::fixture("a2l/standard/refused_nul_in_string.a2l")},
            {"unclosed_comment", "\x01" + vkdfuzz::fixture("a2l/standard/refused_unclosed_comment.a2l")},
            {"cr_only", "\x01" + vkdfuzz::fixture("a2l/standard/refused_cr_only.a2l")}};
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
