#include "windows/SecondaryWindows.h"

#include "language/FormLanguage.h"
#include "platform/Form.h"
#include "windows/FormAbout.h"
#include "windows/FormFullscreen.h"
#include "windows/FormLastPlayed.h"
#include "windows/FormManualControl.h"
#include "windows/FormOpen_URL.h"
#include "windows/FormPercentLoaded.h"
#include "windows/FormPercentLoaded2.h"
#include "windows/FormSpeed.h"
#include "windows/FormTimeOut.h"

SecondaryWindows::SecondaryWindows()
{
    // One line per window, in no particular order: each registers itself by its name.
    m_forms.push_back(std::make_unique<FormFullscreen>());
    m_forms.push_back(std::make_unique<FormLastPlayed>());
    m_forms.push_back(std::make_unique<FormAbout>());
    m_forms.push_back(std::make_unique<FormLanguage>());
    m_forms.push_back(std::make_unique<FormSpeed>());
    m_forms.push_back(std::make_unique<FormManualControl>());
    m_forms.push_back(std::make_unique<FormOpen_URL>());
    m_forms.push_back(std::make_unique<FormPercentLoaded>());
    m_forms.push_back(std::make_unique<FormPercentLoaded2>());
    m_forms.push_back(std::make_unique<FormTimeOut>());
}

SecondaryWindows::~SecondaryWindows()
{
    // Later windows may use earlier ones while they unload.
    while (!m_forms.empty())
        m_forms.pop_back();
}
