#pragma once

#include <memory>
#include <vector>

class Form;

// The program's secondary windows: one object each for the whole run, made with the main window
// and gone with it. Each window is found by its name through ProgramWindows.
class SecondaryWindows
{
public:
    SecondaryWindows();
    ~SecondaryWindows();

    SecondaryWindows(const SecondaryWindows &) = delete;
    SecondaryWindows &operator=(const SecondaryWindows &) = delete;

private:
    std::vector<std::unique_ptr<Form>> m_forms;
};
