// The thickness page: placeholder replaced below.
