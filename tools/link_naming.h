// The link's log lines and receive machine name messages, opcodes and operands with the compiler's
// own tables once these are installed (at start-up of the IDE and the probe).
#pragma once

void InstallCompilerLinkNaming();
