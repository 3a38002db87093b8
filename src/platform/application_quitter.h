#pragma once

// Ends the program on the user's request (the toolbar's exit command).
class ApplicationQuitter {
public:
    virtual ~ApplicationQuitter() = default;
    virtual void quitApplication() = 0;
};

// Leaves the toolkit's event loop, which ends the program.
class SystemApplicationQuitter : public ApplicationQuitter {
public:
    void quitApplication() override;
};
