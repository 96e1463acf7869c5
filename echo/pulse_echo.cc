// The pulse-echo kernel.
