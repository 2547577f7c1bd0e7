// Values of the value tokens: the caller's record and the board from the
// host, the clock, the settings file and the statistics files.
//
// Not filled in yet: every value token is recognised and cut by the engine
// and appends nothing until its value is written here.
#include "screengen/kivpro.h"
#include "screengen/tokens.h"

ValueResult MacroValue(KivPro&, MacroId, ValueBuffer& value) {
    value[0] = '\0';
    return ValueResult::kAppend;
}
