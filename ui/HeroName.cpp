/*
 * Asks for the hero's names and substitutes them for their placeholders. An accepted entry is
 * stored twice: in the string variables, which prefill the next dialog, and in the members
 * ExpandName reads. With 姓名入力 off, input succeeds without a dialog and ExpandName uses the
 * variables alone.
 */
#include "base/Number.h"
#include "engine/Engine.h"
#include "ui/Dialogs.h"

namespace {
const char kSurname[] = "主人公の苗字";
const char kGivenName[] = "主人公の名前";
const char kBracketedName[] = "【主人公の名前】";
const char kNameEntry[] = "姓名入力";
}  // namespace

std::string CEngine::ExpandName(std::string_view name) {
    if (IsParameterOn(kNameEntry)) {
        if (name == kSurname) return m_strHeroSurname;
        if (name == kGivenName) return m_strHeroGivenName;
        if (name == kBracketedName) return "【" + m_strHeroGivenName + "】";
    }
    // A name without a variable comes back unchanged.
    const auto it = m_mapStrVars.find(name);
    if (it != m_mapStrVars.end()) return it->second;
    return std::string(name);
}

bool CEngine::InputHeroName() {
    if (!IsParameterOn(kNameEntry)) return true;
    // Uses find, since operator[] would add an empty variable for a missing name.
    auto value = [this](const char* name) {
        const auto it = m_mapStrVars.find(name);
        return it == m_mapStrVars.end() ? std::string() : it->second;
    };
    // The default limit of 4 gives 4 * 2 = 8 bytes per edit.
    CFullNameDialog dialog(this);
    dialog.m_strSurname = value(kSurname);
    dialog.m_strGivenName = value(kGivenName);
    // Two bytes per full-width character (the edits cap what is left over).
    dialog.m_nMaxLength = num::WrapMul(num::Atoi(GetParameter("名前入力上限", "4")), 2);
    if (dialog.DoModal() != plat::IDOK) return false;
    m_mapStrVars[kSurname] = dialog.m_strSurname;
    m_strHeroSurname = dialog.m_strSurname;
    m_mapStrVars[kGivenName] = dialog.m_strGivenName;
    m_strHeroGivenName = dialog.m_strGivenName;
    ResyncClock();
    return true;
}
