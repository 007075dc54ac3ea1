; Zelvane control file of the demo node (all names invented)
Squish fido\config\squish\areas-configuration\demo-network\squish-areas.cfg
PathFirstChars 12
Mark -
MarkDown Yes
Echo fido\echo
ParToss No
