"""The players' shared pieces: the policy thresholds that the human-paced player of the tests
reads too (policy.py, policy.txt)."""
