#include "rules/tools.hpp"

#include "host/host.hpp"
#include "level/constants.hpp"
#include "level/destroy.hpp"
#include "level/load.hpp"
#include "rules/rules.hpp"

namespace rg {

void destroylevel(const std::string& style) {
    g_rules.destroylevel_check = true;
    g_rules.destroylevel_style = style;
    if (style == "infinity" || style == "toocomplex")
        setsoundname("removal", 2);
    else if (style != "empty" && style != "bonus")
        setsoundname("removal", 1);
    host_musicstate(1);
    if (g_load.generaldata2) g_load.generaldata2->values[NOPLAYER] = 1;
}

} // namespace rg
