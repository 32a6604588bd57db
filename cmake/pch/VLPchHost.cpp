// The host of the precompiled Qt headers that every library shares.
