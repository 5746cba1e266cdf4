#pragma once
// A configuration with every member changed from its default, for round trips and the golden .vkc file.
class TerminalStruct;

namespace recordtest {
void populateTerminalStruct(TerminalStruct& t);
} // namespace recordtest
