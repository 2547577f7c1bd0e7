// Replaced as the platform services are implemented.
