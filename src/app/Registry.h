#pragma once

// Registers every window entry and command with the entry registry.
void RegisterAllEntries();
