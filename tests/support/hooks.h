#pragma once
// A hook set for as long as the guard lives. A test that sets a hook in its
// body and fails an assertion before resetting it would leave the hook to
// every later test; the guard resets it on every way out.
//
//   testsupport::ScopedHook popup(pfSetPopupHook, chooseSecond);
//
// The hook is reset to `after` (null: the program's own behaviour).
namespace testsupport {

template <typename Hook>
class ScopedHook {
public:
    ScopedHook(void (*set)(Hook), Hook hook, Hook after = nullptr) : set_(set), after_(after) { set_(hook); }
    ~ScopedHook() { set_(after_); }
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;

private:
    void (*set_)(Hook);
    Hook after_;
};

}  // namespace testsupport
