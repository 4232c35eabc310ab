/*
 * Lets answerCommandLine handle the arguments and return its status when it gives one; otherwise
 * runs the wizard application and returns InitInstance's result.
 */
#include "ui/Velmora.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (const std::optional<int> status =
            velmora::ui::answerCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout))
        return *status;
    velmora::ui::CVelmoraApp app(argc, argv);
    return app.InitInstance();
}
