// Time windows.
