// The link's log lines name operands and values with the compiler's own texts once these are
// installed (at start-up of the IDE and the probe).
#pragma once

void InstallCompilerLinkNaming();
